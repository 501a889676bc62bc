/*
 * Checks how Launcher::make_session_config turns a launch request into a session: it picks a
 * machine, applies its options, finds its boot ROMs and opens the content, or gives a LaunchError.
 * All the fixture tests share one small catalogue and steer the launcher through configuration
 * layers set in a LayerStore and files written under a temporary folder. Layers must be set before
 * the launch that is to see them. The last two tests cover the free functions
 * machine_switch_requests and to_launch_error.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/exit_codes.hpp"
#include "archive/archive_fixtures.hpp"
#include "session/archive_containers.hpp"
#include "session/launcher_fixture.hpp"
#include "util/crc32.hpp"
#include "util/path_text.hpp"

namespace plena::test {
namespace {

using nlohmann::json;

// The BootRomMissing row spells out the CRC-32 and size of these bytes, so a change here must be
// carried there.
const Bytes rom_bytes(4096, 0xA5);
const Bytes disk_a(512, 'a');
// One whole .tap block: the length 19 in two bytes, low byte first, then 19 bytes of body. Its
// CRC-32 is both the key of the game layer and the value that switches turbo on.
const Bytes tape_bytes = {19, 0, 0, 0, 'j', 'u', 'e', 'g', 'o', ' ', ' ', ' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0};

// Eight lowercase digits with leading zeros kept, the form the definitions use for a CRC-32.
std::string crc_text(const Bytes& bytes) { return fmt::format("{:08x}", crc32_of(bytes)); }

// A toggle option whose patch_on is a JSON Patch, applied to the machine's document when the value
// is true. With the default empty content_crc32 no file switches it on.
json toggle(std::string id, bool default_value, json patch_on, json content_crc32 = json::array()) {
  return {{"id", id},
          {"label", id},
          {"tab", "general"},
          {"type", "toggle"},
          {"default", default_value},
          {"requires_reset", false},
          {"patch_on", patch_on},
          {"content_crc32", content_crc32}};
}

// The catalogue the cases run on: the default machine with an option that a tape's
// CRC-32 switches on, machines that only the configuration names, one without a core,
// one with a boot ROM and one whose options clash.
EmbeddedData catalogue_data() {
  EmbeddedData data;
  data.definitions.push_back(
      definition_file("zx-spectrum-48k", "sinclair-spectrum",
                      {{"mame", "spectrum"},
                       {"media", {{"tape", {{"extensions", {"tap"}}}}, {"snapshot", {{"extensions", {"sna"}}}}}},
                       {"options",
                        {toggle("turbo", false, json::array({{{"op", "add"}, {"path", "/turbo"}, {"value", true}}}),
                                {crc_text(tape_bytes)})}}}));
  // definition_file merges objects but replaces arrays, so this machine keeps the .bin snapshot
  // kind beside its disk and tape. The zx-spectrum-48k above names snapshot itself, and there
  // \"sna\" takes the place of \"bin\".
  data.definitions.push_back(
      definition_file("disk-m", "sinclair-spectrum",
                      {{"media", {{"disk", {{"extensions", {"dsk"}}}}, {"tape", {{"extensions", {"tap"}}}}}},
                       {"options",
                        {toggle("extra", false, json::array({{{"op", "add"}, {"path", "/extra"}, {"value", true}}}),
                                {crc_text(disk_a)})}}}));
  // Makes .ace an extension the launcher knows but the Spectrum does not take, which the ajeno.zip
  // row needs.
  data.definitions.push_back(
      definition_file("ace-m", "zx81-ace", {{"media", {{"snapshot", {{"extensions", {"ace"}}}}}}}));
  // These take only .bin, yet MachineChoice starts them with a .tap: a plain file is not refused
  // for its extension.
  for (const char* id : {"game-m", "fallback-m", "global-m"})
    data.definitions.push_back(definition_file(id, "test", {}));
  data.definitions.push_back(definition_file("orphan", "no-core", {}));
  data.definitions.push_back(definition_file(
      "rom-m", "test",
      {{"bios",
        {{{"name", "boot.rom"}, {"size", rom_bytes.size()}, {"crc32", crc_text(rom_bytes)}, {"required", true}}}}}));
  // Each patch applies on its own. With both on, a removes /audio first and b then finds no
  // /audio/channels to replace. Only b is on by default, so the clash needs a layer that sets a.
  data.definitions.push_back(definition_file(
      "clash-m", "test",
      {{"options",
        {toggle("a", false, json::array({{{"op", "remove"}, {"path", "/audio"}}})),
         toggle("b", true, json::array({{{"op", "replace"}, {"path", "/audio/channels"}, {"value", 2}}}))}}}));
  return data;
}

// Members are built in the order they are declared: launcher uses root and log, and store is read
// from launcher, so moving one of them up would use an object before it exists.
class MakeSessionConfig : public testing::Test {
 protected:
  MakeSessionConfig()
      : launcher(folders_under(root), catalogue_data(), fake_cores, std::size(fake_cores), capture_logger(log),
                 std::make_unique<LayerStore>()),
        store(static_cast<LayerStore*>(launcher.config.get())) {}

  TempDir root;
  std::vector<std::string> log;
  Launcher launcher;
  // Borrowed: launcher.config owns the store. The downcast holds because the constructor passes in
  // a LayerStore.
  LayerStore* store = nullptr;
};

TEST_F(MakeSessionConfig, CatalogueIsComplete) {
  // Three from the loop and six pushed one by one. A definition refused here would otherwise show
  // up as puzzling failures in the other tests.
  EXPECT_EQ(launcher.catalogue.definitions.size(), 9u);
  for (const auto& issue : launcher.catalogue.issues) ADD_FAILURE() << issue.text();
}

TEST_F(MakeSessionConfig, EmptyRequestStartsTheDefaultMachineWithDefaults) {
  const auto setup = launcher.make_session_config({});
  ASSERT_TRUE(setup) << setup.error().message;
  const SessionConfig& config = setup->config;
  ASSERT_NE(config.definition, nullptr);
  EXPECT_EQ(config.definition->id, "zx-spectrum-48k");
  ASSERT_NE(config.core, nullptr);
  EXPECT_EQ(config.core->id, "sinclair-spectrum");
  // With no option switched on no patch is applied, so the session's document equals the
  // definition's.
  EXPECT_EQ(config.document, config.definition->document);
  EXPECT_EQ(config.bios_folder, root / "bios");
  // Saves and states get a subfolder named after the machine id, while the BIOS folder is shared
  // by all machines.
  EXPECT_EQ(config.saves_folder, root / "saves" / "zx-spectrum-48k");
  EXPECT_EQ(config.states_folder, root / "states" / "zx-spectrum-48k");
  EXPECT_TRUE(config.rom_images.empty());
  EXPECT_EQ(config.pixel_formats, std::vector<std::uint32_t>{1});
  EXPECT_EQ(config.audio_latency_ms, 150u);
  EXPECT_EQ(config.audio_full_waits, 500u);
  EXPECT_FALSE(config.start_paused);
  EXPECT_FALSE(config.fast_load_turbo);
  EXPECT_FALSE(config.initial_content);
  EXPECT_FALSE(config.trace_sink);
  EXPECT_EQ(config.type_text, "");
  EXPECT_EQ(config.type_at_frame, 0u);
  EXPECT_FALSE(config.basic_program);
  EXPECT_FALSE(config.rewind_enabled);
  EXPECT_EQ(config.rewind_budget, 0x4000000u);
  EXPECT_EQ(config.new_tape_name, "Cinta nueva");
  EXPECT_EQ(config.new_disk_name, "Disco nuevo");
  EXPECT_FALSE(config.input_script);
  // The machine does have turbo, but neither a layer nor a content sets it, so it is not listed.
  EXPECT_TRUE(setup->option_values.empty());
  EXPECT_FALSE(setup->content_path);
  EXPECT_FALSE(setup->content_crc32);
  EXPECT_EQ(setup->content_name, "");
  EXPECT_FALSE(setup->content_list);
  // Without boot ROMs the BIOS folder is never scanned.
  EXPECT_FALSE(launcher.bios.has_value());
}

// One candidate for each place a machine id can come from; nullopt means that place names none.
struct ChoiceCase {
  const char* name;
  std::optional<std::string> machine;
  std::optional<std::string> fallback;
  std::optional<std::string> game_machine;
  std::optional<std::string> global_machine;
  const char* chosen;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class MachineChoice : public MakeSessionConfig, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(MachineChoice, FirstPresentWins) {
  const auto& c = GetParam();
  const auto tape = root.write("juego.tap", tape_bytes);
  ConfigLayer game;
  game.machine = c.game_machine;
  // The game layer is looked up by the content's CRC-32, so the key must come from the same bytes
  // as the tape given to the launch.
  store->set({ConfigScope::game, {}, crc32_of(tape_bytes)}, game);
  ConfigLayer global;
  global.machine = c.global_machine;
  store->set({ConfigScope::global, {}, std::nullopt}, global);

  const auto setup = launcher.make_session_config({c.machine, c.fallback, tape});
  ASSERT_TRUE(setup) << setup.error().message;
  EXPECT_EQ(setup->config.definition->id, c.chosen);
}

// Each row drops the winner of the row before it, which spells out the whole order: request, game
// layer, fallback, global layer, default machine.
INSTANTIATE_TEST_SUITE_P(
    Rows, MachineChoice,
    testing::Values(ChoiceCase{"RequestOverGame", "disk-m", "fallback-m", "game-m", "global-m", "disk-m"},
                    ChoiceCase{"GameOverFallback", std::nullopt, "fallback-m", "game-m", "global-m", "game-m"},
                    ChoiceCase{"FallbackOverGlobal", std::nullopt, "fallback-m", std::nullopt, "global-m",
                               "fallback-m"},
                    ChoiceCase{"Global", std::nullopt, std::nullopt, std::nullopt, "global-m", "global-m"},
                    ChoiceCase{"Default", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "zx-spectrum-48k"}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer naming a machine the catalogue lacks (written by another build, or by hand)
// is passed over as if it named none, with one warning however many launches follow.
TEST_F(MakeSessionConfig, ALayerMachineNotInTheCatalogueFallsBackWithOneWarning) {
  const auto tape = root.write("juego.tap", tape_bytes);
  ConfigLayer global;
  global.machine = "maquina-de-otra-version";
  store->set({ConfigScope::global, {}, std::nullopt}, global);
  ConfigLayer game;
  game.machine = "otra-que-no-esta";
  store->set({ConfigScope::game, {}, crc32_of(tape_bytes)}, game);

  // Each round launches twice. The bare launch has no content and so no game layer: it passes over
  // the global name and reaches the default. The launch with the tape passes over the game layer's
  // name and takes the fallback.
  for (int launch = 0; launch < 3; ++launch) {
    const auto bare = launcher.make_session_config({});
    ASSERT_TRUE(bare) << bare.error().message;
    EXPECT_EQ(bare->config.definition->id, "zx-spectrum-48k");
    const auto with_file = launcher.make_session_config({std::nullopt, "fallback-m", tape});
    ASSERT_TRUE(with_file) << with_file.error().message;
    EXPECT_EQ(with_file->config.definition->id, "fallback-m");
  }
  // Counts whole lines equal to the text, so a warning repeated in a later round would give more
  // than 1.
  const auto warned = [&](std::string_view text) { return std::ranges::count(log, std::string(text)); };
  EXPECT_EQ(warned("aviso: config global: la maquina maquina-de-otra-version no esta en el catalogo, se ignora"), 1);
  EXPECT_EQ(warned("aviso: config juego: la maquina otra-que-no-esta no esta en el catalogo, se ignora"), 1);
}

struct ErrorCase {
  const char* name;
  std::optional<std::string> machine;
  const char* content;  // a file under the test folder, or empty
  LaunchErrorKind kind;
  const char* message;  // "{}" stands for the content path
  int exit_code;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class LaunchErrors : public MakeSessionConfig, public testing::WithParamInterface<ErrorCase> {
 protected:
  void SetUp() override {
    // Starts with a zip signature but is too short to be an archive. The space after \\x04 also
    // ends the hex escape.
    root.write("roto.zip", std::string_view("PK\x03\x04 no es un zip"));
    // Its .ace belongs to another machine of the catalogue, whereas no machine takes any file in
    // vacio.zip below. Both end in the same error.
    root.write("ajeno.zip", make_zip({{"juego.ace", Bytes(64, 1)}, {"leeme.txt", Bytes(8, 'x')}}).bytes);
    root.write("vacio.zip", make_zip({{"notas.txt", Bytes(8, 'x')}, {"leeme.doc", Bytes(8, 'y')}}).bytes);
    // Switches on a for clash-m alone; b is on by default, so the two patches meet.
    ConfigLayer clash;
    clash.options = {{"a", true}};
    store->set({ConfigScope::system, "clash-m", std::nullopt}, clash);
  }
};

TEST_P(LaunchErrors, KindMessageAndExitCode) {
  const auto& c = GetParam();
  LaunchRequest request{c.machine, std::nullopt, std::nullopt};
  std::string message = c.message;
  // An empty content means a launch without a file, and its message is then compared as written.
  // Otherwise the path goes into the message, which needs fmt::runtime because the format string
  // is not known at compile time.
  if (*c.content) {
    request.content = root / c.content;
    message = fmt::format(fmt::runtime(c.message), path_to_utf8(*request.content));
  }
  const auto setup = launcher.make_session_config(request);
  ASSERT_FALSE(setup);
  EXPECT_EQ(setup.error().kind, c.kind);
  EXPECT_EQ(setup.error().message, message);
  // The kind goes through as a plain int, so this also ties the enum's values to the exit codes: 2
  // for a file that is missing or unreadable, 5 for a missing BIOS, and 3 in the other rows.
  EXPECT_EQ(cli::launch_exit_code(static_cast<int>(setup.error().kind)), c.exit_code);
}

// A machine the request names must exist: an unknown id is an error here, unlike one named by a
// layer, which is passed over. The MAME name does not count as an id either.
INSTANTIATE_TEST_SUITE_P(
    Rows, LaunchErrors,
    testing::Values(
        ErrorCase{"UnknownMachine", "nada", "", LaunchErrorKind::machine_unknown,
                  "maquina desconocida o con definicion invalida: nada", 3},
        ErrorCase{"MameNameIsNotAnId", "spectrum", "", LaunchErrorKind::machine_unknown,
                  "maquina desconocida o con definicion invalida: spectrum", 3},
        ErrorCase{"NoCore", "orphan", "", LaunchErrorKind::core_missing,
                  "no hay un core 'no-core' para la maquina orphan", 3},
        ErrorCase{"OptionsClash", "clash-m", "", LaunchErrorKind::options_invalid,
                  "data/machines/clash-m.json: options.b: el parche no aplica: "
                  "[json.exception.out_of_range.403] key 'audio' not found",
                  3},
        ErrorCase{"ContentMissing", std::nullopt, "nada.tap", LaunchErrorKind::content_missing,
                  "no existe el archivo: {}", 2},
        ErrorCase{"ContentUnreadable", std::nullopt, "roto.zip", LaunchErrorKind::content_unreadable,
                  "{}: no es un .zip (demasiado corto)", 2},
        ErrorCase{"NothingKnownInContainer", std::nullopt, "vacio.zip", LaunchErrorKind::content_not_for_machine,
                  "{}: ningun archivo de adentro es de esta maquina", 3},
        ErrorCase{"ContainerOfAnotherMachine", "zx-spectrum-48k", "ajeno.zip", LaunchErrorKind::content_not_for_machine,
                  "{}: ningun archivo de adentro es de esta maquina", 3},
        ErrorCase{"BootRomMissing", "rom-m", "", LaunchErrorKind::bios_unresolved,
                  "BIOS faltante para rom-m: boot.rom (CRC32 4a9d36c6, 4096 bytes). Copie la ROM en la carpeta "
                  "bios/ (cualquier nombre, suelta o en .zip/.7z).",
                  5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MakeSessionConfig, BootRomsComeFromTheBiosFolder) {
  // The file name has nothing to do with boot.rom: the ROM is recognised by its contents, and the
  // session gets it under the name in the definition.
  root.write("bios/cualquiera.bin", rom_bytes);
  const auto setup = launcher.make_session_config({std::string("rom-m"), std::nullopt, std::nullopt});
  ASSERT_TRUE(setup) << setup.error().message;
  ASSERT_EQ(setup->config.rom_images.size(), 1u);
  EXPECT_EQ(setup->config.rom_images[0].name, "boot.rom");
  EXPECT_EQ(setup->config.rom_images[0].crc32, crc32_of(rom_bytes));
  EXPECT_EQ(setup->config.rom_images[0].bytes, rom_bytes);
  // The machine needs a ROM, so this launch scans the folder, fills launcher.bios and writes the
  // index.
  EXPECT_TRUE(launcher.bios.has_value());
  EXPECT_TRUE(std::filesystem::exists(root / "config" / "bios-index.json"));
}

TEST_F(MakeSessionConfig, OptionsFromLayersAndContentCrc) {
  const auto tape = root.write("juego.tap", tape_bytes);
  const auto setup = launcher.make_session_config({std::nullopt, std::nullopt, tape});
  ASSERT_TRUE(setup) << setup.error().message;
  // No layer is set yet, so turbo is true only because the tape's CRC-32 is in the option's list.
  EXPECT_EQ(setup->option_values, (std::map<std::string, json>{{"turbo", true}}));
  EXPECT_EQ(setup->config.document.at("turbo"), true);
  EXPECT_EQ(setup->content_crc32, crc32_of(tape_bytes));
  EXPECT_EQ(setup->content_path, tape);
  EXPECT_EQ(setup->content_name, "juego.tap");
  ASSERT_TRUE(setup->config.initial_content);
  EXPECT_EQ(setup->config.initial_content->bytes, tape_bytes);

  // The game layer is stronger than the CRC-32 list; an unknown id there is logged.
  ConfigLayer game;
  game.options = {{"turbo", false}, {"nada", 1}};
  store->set({ConfigScope::game, {}, crc32_of(tape_bytes)}, game);
  // Drops the first launch's lines, so the comparison below sees only what the second one logs.
  log.clear();
  const auto again = launcher.make_session_config({std::nullopt, std::nullopt, tape});
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->option_values, (std::map<std::string, json>{{"turbo", false}}));
  // A toggle that is off leaves its patch out, so the key is absent and not false.
  EXPECT_FALSE(again->config.document.contains("turbo"));
  EXPECT_EQ(log, std::vector<std::string>{"aviso: config juego: zx-spectrum-48k no tiene la opcion 'nada', se ignora"});
}

TEST_F(MakeSessionConfig, ContainerOfDisksBecomesAListAndTheCrcFollowsTheLoadedDisk) {
  const Bytes& a = disk_a;
  const Bytes b(512, 'b'), c(512, 'c');
  // The members are deliberately out of name order: c.dsk is first in the zip, but the machine's
  // list is sorted and starts with a.dsk.
  const auto zip = root.write("discos.zip", make_zip({{"c.dsk", c}, {"a.dsk", a}, {"b.dsk", b}}).bytes);
  // Over every known extension the container's first disk is read, which is not the one
  // the machine starts with.
  const auto any_machine = load_content_file(ArchiveContainers{}, zip, launcher.extensions);
  ASSERT_TRUE(any_machine);
  EXPECT_EQ(any_machine->name, "c.dsk");

  const auto setup = launcher.make_session_config({std::string("disk-m"), std::nullopt, zip});
  ASSERT_TRUE(setup) << setup.error().message;
  ASSERT_TRUE(setup->config.initial_content);
  EXPECT_EQ(setup->config.initial_content->name, "a.dsk");
  EXPECT_EQ(setup->config.initial_content->bytes, a);
  // The CRC-32 is that of a.dsk, not of the zip or of c.dsk. Only a.dsk's value is in the list of
  // extra, so taking another one would leave the option off.
  EXPECT_EQ(setup->content_crc32, crc32_of(a));
  // The options a content's CRC-32 switches on follow the disk that runs.
  EXPECT_EQ(setup->option_values, (std::map<std::string, json>{{"extra", true}}));
  EXPECT_EQ(setup->config.document.at("extra"), true);
  ASSERT_TRUE(setup->content_list);
  ASSERT_EQ(setup->content_list->entries.size(), 3u);
  EXPECT_EQ(setup->content_list->entries[0].member, "a.dsk");
  EXPECT_EQ(setup->content_list->entries[2].member, "c.dsk");
  EXPECT_EQ(setup->content_name, "discos.zip");

  // The text file is not for this machine, which leaves one disk, and a single entry makes no
  // list.
  const auto single = root.write("uno.zip", make_zip({{"a.dsk", a}, {"leeme.txt", Bytes(3, 'x')}}).bytes);
  const auto one = launcher.make_session_config({std::string("disk-m"), std::nullopt, single});
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_FALSE(one->content_list);
  EXPECT_EQ(one->config.initial_content->bytes, a);
}

TEST_F(MakeSessionConfig, PlaylistGivesItsFirstEntryAndBecomesTheList) {
  root.write("uno.tap", tape_bytes);
  // The same bytes reversed, so the check on the content can tell the first entry from the second.
  root.write("dos.tap", Bytes(tape_bytes.rbegin(), tape_bytes.rend()));
  const auto list = root.write("juego.m3u", std::string_view("uno.tap\ndos.tap\n"));
  const auto setup = launcher.make_session_config({std::nullopt, std::nullopt, list});
  ASSERT_TRUE(setup) << setup.error().message;
  EXPECT_EQ(setup->config.initial_content->bytes, tape_bytes);
  EXPECT_EQ(setup->content_name, "juego.m3u");
  ASSERT_TRUE(setup->content_list);
  EXPECT_EQ(setup->content_list->entries.size(), 2u);
}

TEST(MachineSwitchRequests, ContentFirstUnlessItIsAlreadyRunning) {
  const LaunchRequest request{std::string("m"), std::string("f"), std::filesystem::path("a.tap")};
  // The answers are to be read in order: first the request as it is, then the same machine and
  // fallback without the content.
  const auto both = machine_switch_requests(request, std::filesystem::path("b.tap"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].content, request.content);
  EXPECT_EQ(both[0].machine, "m");
  EXPECT_FALSE(both[1].content);
  EXPECT_EQ(both[1].machine, "m");
  EXPECT_EQ(both[1].fallback, "f");
  EXPECT_EQ(machine_switch_requests(request, std::nullopt).size(), 2u);
  // The requested file is the one already running, so only the request without content is left.
  const auto same = machine_switch_requests(request, std::filesystem::path("a.tap"));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_FALSE(same[0].content);
}

TEST(ToLaunchError, KindsAndMessage) {
  EXPECT_EQ(to_launch_error({0, "x"}).kind, LaunchErrorKind::content_missing);
  EXPECT_EQ(to_launch_error({1, "x"}).kind, LaunchErrorKind::content_unreadable);
  EXPECT_EQ(to_launch_error({2, "x"}).kind, LaunchErrorKind::content_not_for_machine);
  // A code outside 0 to 2 falls back to content_unreadable.
  EXPECT_EQ(to_launch_error({7, "x"}).kind, LaunchErrorKind::content_unreadable);
  EXPECT_EQ(to_launch_error({2, "mensaje"}).message, "mensaje");
}

}  // namespace
}  // namespace plena::test
