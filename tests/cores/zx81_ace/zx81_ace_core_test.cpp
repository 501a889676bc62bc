// The zx81-ace core through its operation table: identity, create's conversation with the
// host, machine information, tracing and typing, over stand-in ROMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cores/zx81_ace/zx81_ace_core.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// The entry in the built-in list must return the very same operation table as the core's own entry
// point, so addresses are compared and not contents.
TEST(Zx81AceCoreTest, RegisteredThirdWithItsIdentity) {
  ASSERT_NE(plena_builtin_cores[2], nullptr);
  const plena_core_api& api = *plena_builtin_cores[2]();
  EXPECT_EQ(&api, plena_core_entry_zx81_ace());
  plena_core_info info{};
  ASSERT_EQ(api.info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "zx81-ace");
  EXPECT_STREQ(info.name, "Sinclair ZX81 y Jupiter Ace");
  EXPECT_STREQ(info.version, "0.2.0");
  ASSERT_EQ(info.machine_count, 2u);
  EXPECT_STREQ(info.machine_ids[0], "zx81");
  EXPECT_STREQ(info.machine_ids[1], "jupiter-ace");
  // No instance exists at this point, so the message is read by passing null to last_error.
  EXPECT_EQ(api.info(nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_STREQ(api.last_error(nullptr), "info: out nulo");
}

TEST(Zx81AceCoreTest, CreateAsksFormatsRomsAndAnnouncesTheGeometry) {
  struct Row {
    const char* id;
    std::vector<std::string> roms;
  };
  // The names stand in the order they are asked for. For the ZX81 they are alternatives, and the
  // host here has just the last one, so all three are requested; for the Ace they are two halves,
  // both needed.
  const Row rows[] = {{"zx81", {"zx81a.rom", "zx81b.rom", "zx81.rom"}}, {"jupiter-ace", {"rom-a.z1", "rom-b.z2"}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    RecordingHost host;
    add_looping_roms(host);
    Zx81AceCore core(row.id, host);
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    std::vector<std::uint32_t> expected = {PLENA_HOST_PIXEL_FORMAT, PLENA_HOST_AUDIO_FORMAT};
    // One ROM request is expected for each name, between the formats and the geometry: six
    // requests in all for the ZX81 and five for the Ace.
    expected.insert(expected.end(), row.roms.size(), PLENA_HOST_ROM);
    expected.push_back(PLENA_HOST_VIDEO_GEOMETRY);
    EXPECT_EQ(host.requests, expected);
    EXPECT_EQ(host.rom_names, row.roms);
    ASSERT_TRUE(host.audio);
    EXPECT_EQ(host.audio->sample_rate, 44100u);
    EXPECT_EQ(host.audio->channels, 1u);
    ASSERT_TRUE(host.geometry);
    EXPECT_EQ(host.geometry->width, 352u);
    EXPECT_EQ(host.geometry->height, 288u);
    EXPECT_EQ(host.geometry->max_width, 352u);
    EXPECT_EQ(host.geometry->max_height, 288u);
    EXPECT_NEAR(host.geometry->aspect, 1.3162, 1e-9);
    plena_video_frame frame{};
    ASSERT_EQ(core.api().video(core.get(), &frame), PLENA_STATUS_OK);
    // XRGB8888 takes four bytes a pixel, so a row of 352 is 1408 bytes.
    EXPECT_EQ(frame.pitch, 352u * 4);
    EXPECT_NEAR(frame.aspect, 1.3162, 1e-9);
    core.run_frames(2);
    plena_audio_buffer audio{};
    ASSERT_EQ(core.api().audio(core.get(), &audio), PLENA_STATUS_OK);
    EXPECT_EQ(audio.channels, 1u);
    EXPECT_EQ(audio.sample_rate, 44100u);
    // A frame lasts about a fiftieth of a second, which is some 882 samples at 44100 Hz; the bound
    // leaves room for the exact length of each machine's frame.
    EXPECT_GT(audio.frame_count, 800u);
  }
}

TEST(Zx81AceCoreTest, CreateRefusals) {
  {
    RecordingHost host;
    add_looping_roms(host);
    // The definition is a valid one for the ZX81, so the unknown id is the only cause for refusal.
    // It is found before the host is asked for anything.
    Zx81AceCore core("zx-spectrum-48k", host, shipped_definition("zx81"));
    EXPECT_EQ(core.status(), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(core.get(), nullptr);
    EXPECT_STREQ(core.api().last_error(nullptr), "el core 'zx81-ace' no implementa 'zx-spectrum-48k'");
    EXPECT_TRUE(host.requests.empty());
  }
  {
    RecordingHost host;
    add_looping_roms(host);
    // The pixel format is the first request, and a host that turns it down ends create there:
    // neither audio nor ROMs are asked for.
    host.accept_pixel_format = false;
    Zx81AceCore core("zx81", host);
    EXPECT_EQ(core.status(), PLENA_STATUS_UNSUPPORTED);
    EXPECT_EQ(host.requests, std::vector<std::uint32_t>{PLENA_HOST_PIXEL_FORMAT});
    EXPECT_STREQ(core.api().last_error(nullptr), "el programa no acepta el formato XRGB8888");
  }
  {
    RecordingHost host;
    // One byte short of 8 KB. The ROM is found but not accepted, and the message gives both sizes;
    // the status is the same family of failure as a missing BIOS.
    host.roms["zx81.rom"] = std::vector<std::uint8_t>(8191, 0);
    Zx81AceCore core("zx81", host);
    EXPECT_EQ(core.status(), PLENA_STATUS_BIOS_MISSING);
    EXPECT_EQ(core.get(), nullptr);
    EXPECT_STREQ(core.api().last_error(nullptr), "zx81.rom: tiene 8191 bytes, se esperan 8192");
  }
  {
    RecordingHost host;
    // An array is well-formed JSON but not a definition, which has to be an object.
    Zx81AceCore core("zx81", host, nlohmann::json::array());
    EXPECT_EQ(core.status(), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(core.api().last_error(nullptr), "definicion JSON invalida");
  }
}

// Asks twice, as the interface requires: a null buffer reports the length needed along with
// BUFFER_TOO_SMALL, and the second call fills a buffer of that size. Any other status gives an
// empty string. The size from the first call can be handed back for checking.
std::string machine_info(const char* id, std::size_t* size_query = nullptr) {
  const plena_core_api& api = *plena_core_entry_zx81_ace();
  std::size_t length = 0;
  if (api.machine_info(id, nullptr, &length) != PLENA_STATUS_BUFFER_TOO_SMALL) return {};
  if (size_query != nullptr) *size_query = length;
  std::string text(length, '\0');
  if (api.machine_info(id, text.data(), &length) != PLENA_STATUS_OK) return {};
  // The reported length includes the terminating zero, which is cut off here; hence 1138 from the
  // size query and 1137 characters of text below.
  text.resize(length - 1);
  return text;
}

TEST(Zx81AceCoreTest, MachineInformationDocuments) {
  std::size_t query = 0;
  const std::string zx81 = machine_info("zx81", &query);
  EXPECT_EQ(zx81.size(), 1137u);
  EXPECT_EQ(query, 1138u);
  EXPECT_TRUE(zx81.starts_with(
      R"({"blank":{"tape":["p81"]},"channels":1,"formats":{"tape":["tap","tzx","cdt","p","81","p81"]},"id":"zx81",)"
      R"("keyboard":[{"id":"shift","label":"SHIFT"},{"id":"z","label":"Z"},)"));
  EXPECT_TRUE(zx81.ends_with(R"(],"pixel_formats":["xrgb8888"],"sample_rate":44100,"tape_blocks":true})"));
  // Asking again must give the same document, byte for byte.
  EXPECT_EQ(machine_info("zx81"), zx81);
  const std::string ace = machine_info("jupiter-ace");
  EXPECT_EQ(ace.size(), 1163u);
  EXPECT_TRUE(ace.starts_with(
      R"({"blank":{"tape":["tap","tzx"]},"channels":1,"formats":{"snapshot":["ace"],"tape":["tap","tzx"]},)"
      R"("id":"jupiter-ace","keyboard":[{"id":"shift","label":"SHIFT"},{"id":"symbol_shift","label":"SYMBOL SHIFT"},)"));
  const plena_core_api& api = *plena_core_entry_zx81_ace();
  // Ids are matched exactly: neither a change of case nor a trailing space is forgiven, even when
  // only the size is being asked for.
  for (const char* id : {"ZX81", "zx81 "}) {
    std::size_t length = 0;
    EXPECT_EQ(api.machine_info(id, nullptr, &length), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_STREQ(api.last_error(nullptr), "maquina desconocida");
  }
}

TEST(Zx81AceCoreTest, TheFirstTraceLineIsThePowerOnLine) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("zx81", host);
  std::vector<std::string> lines;
  // A lambda without captures converts to the plain function pointer the interface takes, so the
  // list travels through the user pointer. Each line is built from its pointer and length.
  const plena_trace_fn collect = [](void* user, const char* text, std::size_t length) {
    static_cast<std::vector<std::string>*>(user)->emplace_back(text, length);
  };
  // Tracing is switched on before the machine has run at all, so the first line has to show the
  // program counter still at 0000.
  ASSERT_EQ(core.api().trace(core.get(), collect, &lines), PLENA_STATUS_OK);
  core.api().run_ticks(core.get(), 10);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].size(), 146u);
  EXPECT_TRUE(lines[0].starts_with("PC=0000 ")) << lines[0];
  // A null callback turns tracing off. The number of lines is noted afterwards, and a whole
  // further frame must not add to it.
  ASSERT_EQ(core.api().trace(core.get(), nullptr, nullptr), PLENA_STATUS_OK);
  const std::size_t seen = lines.size();
  core.run_frames(1);
  EXPECT_EQ(lines.size(), seen);
}

TEST(Zx81AceCoreTest, TypingStatusFollowsTextJobsOnly) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("zx81", host);
  // A looping ROM never waits for a key: past the start's wait a text goes at once.
  core.run_frames(Zx81Session::start_up_limit);
  // Reads the status again on each call, so the same check can follow the job from "none" through
  // "running" to its end.
  const auto outcome = [&] { return nlohmann::json::parse(core.text(core.api().typing_status))["outcome"]; };
  EXPECT_EQ(outcome(), "none");
  ASSERT_EQ(core.type("ab"), PLENA_STATUS_OK);
  EXPECT_EQ(outcome(), "running");
  core.run_until_typed();
  EXPECT_EQ(outcome(), "done");
  ASSERT_EQ(core.type("abc"), PLENA_STATUS_OK);
  // Two frames are too few for three letters, so the stop meets a job still in progress and the
  // outcome is "stopped", not "done".
  core.run_frames(2);
  ASSERT_EQ(core.api().typing_stop(core.get()), PLENA_STATUS_OK);
  EXPECT_EQ(outcome(), "stopped");

  // A text without a single typable character is refused outright. One with some is accepted, and
  // the skipped characters are counted in one log line: two for "a~b~".
  EXPECT_EQ(core.type("{}~"), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "type_text: ningun caracter del texto se puede tipear en el ZX81");
  // Clears earlier messages so that the whole log can be compared with the one line expected.
  host.logs.clear();
  ASSERT_EQ(core.type("a~b~"), PLENA_STATUS_OK);
  EXPECT_EQ(host.logs, std::vector<std::string>{"type_text: se saltearon 2 caracteres que el ZX81 no tiene"});
}

// A new text replaces the keys the last one held; input given afterwards must not reach
// keys of a list that is gone (run under the sanitizers too).
TEST(Zx81AceCoreTest, ReplacedTypingLeavesNoStaleKeys) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("jupiter-ace", host);
  ASSERT_EQ(core.type("qwertyuiop"), PLENA_STATUS_OK);
  // Twelve frames leave the ten letters unfinished, so the next text replaces a job under way and
  // not one already over.
  core.run_frames(12);
  ASSERT_EQ(core.type("as"), PLENA_STATUS_OK);
  plena_input_state state{};
  // Input is given once right after the replacement and once more when the new text has ended, the
  // two moments at which the previous list of keys is no longer there.
  ASSERT_EQ(core.api().set_input(core.get(), 0, &state), PLENA_STATUS_OK);
  core.run_until_typed();
  ASSERT_EQ(core.api().set_input(core.get(), 0, &state), PLENA_STATUS_OK);
  EXPECT_NE(core.text(core.api().typing_status).find("done"), std::string::npos);
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
