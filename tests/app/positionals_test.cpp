/*
 * Checks how the free arguments of a command line are told apart into a machine and a file, using
 * a catalogue of two machines. The Options are filled in by hand, so no parsing takes part. The
 * lookup by name is tested first, then resolve_positionals with one table of results and one of
 * errors.
 */
#include "app/positionals.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace plena::cli {
namespace {

std::vector<MachineDefinition> catalogue() {
  std::vector<MachineDefinition> machines(2);
  machines[0].id = "zx-spectrum-48k";
  machines[0].mame = "spectrum";
  // Its mame name is not set, so a search for an empty name must not end up at this entry.
  machines[1].id = "test-pattern";
  return machines;
}

Options with(std::vector<std::string> positionals, std::optional<std::string> machine = std::nullopt) {
  Options options;
  options.positionals = std::move(positionals);
  options.machine = std::move(machine);
  return options;
}

TEST(Positionals, FindMachineIgnoresAsciiCaseAndTriesTheMameName) {
  const auto machines = catalogue();
  // The result points into the catalogue passed in, so it is good only as long as that vector
  // lives and is not resized.
  EXPECT_EQ(find_machine(machines, "ZX-SPECTRUM-48K"), &machines[0]);
  EXPECT_EQ(find_machine(machines, "Spectrum"), &machines[0]);
  EXPECT_EQ(find_machine(machines, "nosuch"), nullptr);
  EXPECT_EQ(find_machine(machines, ""), nullptr);
}

TEST(Positionals, MachineAndFileAreTold) {
  const auto machines = catalogue();
  struct Case {
    Options options;
    std::optional<std::string> machine;
    std::optional<std::filesystem::path> file;
  };
  const Case cases[] = {
      {with({"spectrum", "game.tap"}), "zx-spectrum-48k", "game.tap"},
      {with({"game.tap"}), std::nullopt, "game.tap"},
      {with({"TEST-PATTERN"}), "test-pattern", std::nullopt},
      {with({"game.tap"}, "spectrum"), "zx-spectrum-48k", "game.tap"},
      {with({}), std::nullopt, std::nullopt},
      // With the machine chosen by -machine a first argument naming a machine is a file.
      {with({"test-pattern"}, "spectrum"), "zx-spectrum-48k", "test-pattern"},
  };
  for (const Case& c : cases) {
    const auto target = resolve_positionals(c.options, machines);
    ASSERT_TRUE(target.has_value()) << target.error().message;
    // The catalogue id is expected even when the argument was the mame name: "spectrum" comes back
    // as "zx-spectrum-48k".
    EXPECT_EQ(target->machine, c.machine);
    EXPECT_EQ(target->file, c.file);
  }
}

TEST(Positionals, ErrorsNameTheArgument) {
  const auto machines = catalogue();
  struct Case {
    Options options;
    ResolveError::Kind kind;
    std::string message;
  };
  // A lone unknown name is taken as a file, but with two arguments the first has to be a machine.
  // An empty -machine counts as given, and so as unknown.
  const Case cases[] = {
      {with({"nosuch", "game.tap"}), ResolveError::unknown_machine,
       "maquina desconocida o con definicion invalida: nosuch"},
      {with({}, "Nosuch"), ResolveError::unknown_machine, "maquina desconocida o con definicion invalida: Nosuch"},
      {with({}, ""), ResolveError::unknown_machine, "maquina desconocida o con definicion invalida: "},
      {with({"a", "b"}, "spectrum"), ResolveError::too_many_arguments,
       "demasiados argumentos: b (la maquina ya se eligio con -machine)"},
  };
  for (const Case& c : cases) {
    const auto target = resolve_positionals(c.options, machines);
    ASSERT_FALSE(target.has_value());
    EXPECT_EQ(target.error().kind, c.kind);
    EXPECT_EQ(target.error().message, c.message);
  }
}

}  // namespace
}  // namespace plena::cli
