/*
 * Checks what the host does with a core's function table: registering it, parsing its JSON,
 * creating an instance, asking for machine info and turning status codes into errors. The fake
 * core plays back what a test asks of it, either through the JSON definition given at create or
 * through fields of the running instance. Error messages are compared whole, so changing a text in
 * the host or in the fake means changing it here too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/error_kind.hpp"
#include "session/core_host.hpp"
#include "session/core_host_fixture.hpp"

namespace plena {
namespace {

MachineDefinition definition_of(std::string id) {
  MachineDefinition definition;
  definition.id = std::move(id);
  return definition;
}

using test::CoreHostTest;
using test::fake;

TEST(RegisterCore, AcceptsACompleteTableAndCopiesItsInfo) {
  std::vector<CoreRecord> cores;
  ASSERT_TRUE(register_core(cores, test::fake_entry).has_value());
  ASSERT_EQ(cores.size(), 1u);
  // Equal pointers: the record refers to the core's own table instead of a copy, so the table has
  // to outlive the record.
  EXPECT_EQ(cores[0].table, test::fake_entry());
  EXPECT_EQ(cores[0].id, "fake");
  EXPECT_EQ(cores[0].name, "Nucleo falso");
  EXPECT_EQ(cores[0].version, "1.2.3");
  EXPECT_EQ(cores[0].machine_ids, (std::vector<std::string>{"fake-a", "fake-b"}));
}

TEST(RegisterCore, RefusalsInOrder) {
  struct Case {
    plena_core_entry_fn entry;
    ErrorKind kind;
    std::string message;
  };
  // The two version cases spell out contract 7 and 296 bytes, so a change to the contract version
  // or to the table's layout must also change these texts. The first of them has the right version
  // and only the size differs, which is enough for a version_mismatch.
  const Case cases[] = {
      {nullptr, ErrorKind::invalid_argument, "puerta de entrada nula"},
      {test::fake_entry_null_table, ErrorKind::invalid_argument, "la puerta de entrada del core devolvio NULL"},
      {test::fake_entry_size_288, ErrorKind::version_mismatch,
       "version de contrato 7 (tabla de 288 bytes); el programa usa la 7 (296 bytes)"},
      {test::fake_entry_version_6, ErrorKind::version_mismatch,
       "version de contrato 6 (tabla de 296 bytes); el programa usa la 7 (296 bytes)"},
      {test::fake_entry_null_last_error, ErrorKind::invalid_argument, "la tabla del core tiene funciones nulas"},
      {test::fake_entry_info_fails, ErrorKind::internal, "info: roto"},
      {test::fake_entry_null_name, ErrorKind::invalid_argument, "info del core incompleta"},
      {test::fake_entry_missing_list, ErrorKind::invalid_argument, "info del core incompleta"},
      {test::fake_entry_null_machine_id, ErrorKind::invalid_argument, "id de maquina nulo en info del core"},
  };
  for (const auto& c : cases) {
    std::vector<CoreRecord> cores;
    auto result = register_core(cores, c.entry);
    ASSERT_FALSE(result.has_value()) << c.message;
    EXPECT_EQ(result.error().kind, c.kind) << c.message;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_TRUE(result.error().detail.empty());
    // A refused core must leave nothing behind in the list.
    EXPECT_TRUE(cores.empty());
  }
}

// A count of 0 with a null list is accepted, while fake_entry_missing_list, which claims 2
// machines with a null list, is refused above. The third registration fails on the id "fake",
// already taken by the second, and the list stays at two.
TEST(RegisterCore, NoMachinesIsFineAndRepeatsAreRefused) {
  std::vector<CoreRecord> cores;
  ASSERT_TRUE(register_core(cores, test::fake_entry_no_machines).has_value());
  EXPECT_TRUE(cores[0].machine_ids.empty());
  ASSERT_TRUE(register_core(cores, test::fake_entry).has_value());
  auto again = register_core(cores, test::fake_entry);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().message, "core repetido: fake");
  EXPECT_EQ(cores.size(), 2u);
}

TEST(ParseCoreJson, StrictAndWithoutExceptions) {
  EXPECT_EQ(parse_core_json(R"({"a":1})")["a"], 1);
  EXPECT_TRUE(parse_core_json("{} x").is_discarded());
  EXPECT_TRUE(parse_core_json("/* c */ {}").is_discarded());
  EXPECT_TRUE(parse_core_json("").is_discarded());
}

// The formats reach the context through callbacks the core makes while create is still running, so
// they are there as soon as start() returns.
TEST_F(CoreHostTest, CreateHandsOverTheContextAndKeepsTheAnnouncements) {
  start();
  EXPECT_EQ(host.core, &cores[0]);
  EXPECT_EQ(host.context, &context);
  ASSERT_TRUE(context.audio_format.has_value());
  EXPECT_EQ(context.audio_format->sample_rate, 44100u);
  EXPECT_EQ(context.audio_format->channels, 2u);
  ASSERT_TRUE(context.video_geometry.has_value());
  EXPECT_EQ(context.video_geometry->max_height, 240u);
  EXPECT_EQ(instance().user_data, &context);
}

TEST_F(CoreHostTest, CreateRefusesAMachineTheCoreDoesNotList) {
  auto made = CoreHost::create(cores[0], "zx-spectrum-48k", nlohmann::json::object(), &context);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(made.error().message, "el core 'fake' no implementa la maquina 'zx-spectrum-48k'");
  EXPECT_FALSE(context.audio_format.has_value());  // the core was never called
}

TEST_F(CoreHostTest, FailedCreateMapsTheStatusAndDestroysAnyInstance) {
  // The counter's address travels to the fake as an integer inside the JSON definition, and the
  // fake turns it back into a pointer. The counter must therefore outlive the instances made here.
  int destroyed = 0;
  const auto address = reinterpret_cast<std::uintptr_t>(&destroyed);
  struct Case {
    nlohmann::json definition;
    ErrorKind kind;
    int destroyed;
  };
  // The expected count is a running total: only the third case passes the address, so it goes from
  // 0 to 1 there and stays at 1. That case returns a failing status together with an instance,
  // which the host has to destroy. The second returns OK without an instance, which counts as an
  // internal error.
  const Case cases[] = {
      {{{"status", 1}, {"error", "BIOS faltante: 48.rom"}}, ErrorKind::bios_missing, 0},
      {{{"null_instance", true}, {"error", "sin instancia"}}, ErrorKind::internal, 0},
      {{{"status", 9}, {"instance_anyway", true}, {"error", "roto"}, {"destroyed", address}}, ErrorKind::internal, 1},
      {{{"status", 11}, {"error", "raro"}}, ErrorKind::unknown_code, 1},
      {{{"status", -1}, {"error", "raro"}}, ErrorKind::unknown_code, 1},
  };
  for (const auto& c : cases) {
    auto made = CoreHost::create(cores[0], "fake-a", c.definition, &context);
    ASSERT_FALSE(made.has_value()) << c.definition.dump();
    EXPECT_EQ(made.error().kind, c.kind) << c.definition.dump();
    EXPECT_EQ(made.error().message, c.definition["error"]);
    EXPECT_EQ(destroyed, c.destroyed);
  }
}

// The refusal comes from the host's own callback, which turns down format 2. The fake then gives
// up and returns the unsupported status with this text.
TEST_F(CoreHostTest, CreateFailsWhenThePixelFormatIsRefused) {
  auto made = CoreHost::create(cores[0], "fake-a", {{"pixel_format", 2}}, &context);
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().kind, ErrorKind::unsupported);
  EXPECT_EQ(made.error().message, "el programa no acepta el formato XRGB8888");
}

TEST_F(CoreHostTest, MachineInfoTwoCalls) {
  auto info = CoreHost::machine_info(cores[0], definition_of("fake-a"));
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ((*info)["channels"], 2);
  // Both calls to the core succeed for "fake-b", but the text they deliver is not JSON, so the
  // error is the host's own and not one reported by the core.
  auto bad = CoreHost::machine_info(cores[0], definition_of("fake-b"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind, ErrorKind::internal);
  EXPECT_EQ(bad.error().message, "machine_info: el core no devolvio JSON");
  auto unknown = CoreHost::machine_info(cores[0], definition_of("otra"));
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(unknown.error().message, "maquina desconocida");
}

TEST_F(CoreHostTest, StatusesBecomeErrorKinds) {
  start();
  EXPECT_TRUE(host.check_core_result(PLENA_STATUS_OK).has_value());
  // Error kinds run one below the status codes, since OK takes status 0: status 1 gives kind 0 and
  // status 10 gives kind 9. Inserting a value in one list without the other breaks this.
  for (int32_t status = 1; status <= 10; ++status) {
    fail_with(status, "texto");
    auto result = host.check_core_result(host.core->table->reset(host.instance, PLENA_RESET_SOFT));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(static_cast<int32_t>(result.error().kind), status - 1);
    EXPECT_EQ(result.error().message, "texto");
  }
  for (int32_t status : {11, -1, 1000}) {
    auto result = host.check_core_result(status);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ErrorKind::unknown_code);
    EXPECT_EQ(sdk::error_kind_name(static_cast<uint32_t>(result.error().kind)), "unknown_code");
  }
}

// The fake names the other machine through a callback before it returns its status. The host has
// to move that name into the error's detail and leave the context empty for the next call.
TEST_F(CoreHostTest, WrongMachineCarriesTheMachineNamedDuringTheCall) {
  start();
  fail_with(PLENA_STATUS_WRONG_MACHINE, "es de otra maquina");
  instance().other_machine = "jupiter-ace";
  auto loaded = host.load_content(Content{1, "juego.tap", {1, 2, 3}, {}});
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().kind, ErrorKind::wrong_machine);
  EXPECT_EQ(loaded.error().detail, "jupiter-ace");
  EXPECT_TRUE(context.other_machine.empty());

  // With no name scripted the fake makes no callback, so the only name around is the stale one set
  // on the next line.
  instance().other_machine.reset();
  context.other_machine = "zx81";  // named before the call: never used
  auto inserted = host.media_insert(0, Content{1, "juego.tap", {1}, {}});
  ASSERT_FALSE(inserted.has_value());
  EXPECT_TRUE(inserted.error().detail.empty());

  // The machine is named during this call, yet the detail stays empty because the status is not
  // WRONG_MACHINE.
  fail_with(PLENA_STATUS_CONTENT_UNRECOGNIZED, "no reconocido");
  instance().other_machine = "jupiter-ace";
  auto other = host.load_content(Content{});
  ASSERT_FALSE(other.has_value());
  EXPECT_TRUE(other.error().detail.empty());
}

}  // namespace
}  // namespace plena
