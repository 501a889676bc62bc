/*
 * Checks the Amstrad CPC core through the C operation table that a host program uses, and in
 * places through the CpcCoreMachine behind an instance. A RecordingHost supplies the ROMs and
 * records requests, warnings and model suggestions, so the tests can check what the core asked for
 * and in which order, as well as its status codes and messages. Errors from a failed create are
 * read with a null instance, since there is no instance to ask. Synthetic cartridges, snapshots
 * and zero-filled ROMs stand in for real files wherever the contents do not matter.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "support/testdata.hpp"

namespace plena::cores::cpc {
namespace {

using test::add_real_roms;
using test::api;
using test::core_of;
using test::CoreInstance;
using test::RecordingHost;

// A null instance selects the error kept for calls that have no instance, such as info,
// machine_info and a failed create. Read it straight after the call under test, before another
// failure replaces it.
std::string thread_error() { return api().last_error(nullptr); }

TEST(CpcAdapter, InfoListsTheFiveMachines) {
  EXPECT_EQ(api().info(nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(thread_error(), "info: out nulo");
  plena_core_info info{};
  ASSERT_EQ(api().info(&info), PLENA_STATUS_OK);
  EXPECT_STREQ(info.id, "amstrad-cpc");
  EXPECT_STREQ(info.name, "Amstrad CPC");
  EXPECT_STREQ(info.version, "0.2.0");
  // This has to be an ASSERT: the next line uses the count to walk the array of ids.
  ASSERT_EQ(info.machine_count, 5u);
  const std::vector<std::string> ids(info.machine_ids, info.machine_ids + info.machine_count);
  EXPECT_EQ(ids, (std::vector<std::string>{"cpc-464", "cpc-6128", "cpc-464-plus", "cpc-6128-plus", "gx4000"}));
}

TEST(CpcAdapter, FindModelComparesLengthAndBytes) {
  ASSERT_NE(find_model("cpc-464"), nullptr);
  EXPECT_EQ(find_model("cpc-464")->id, "cpc-464");
  EXPECT_EQ(find_model("gx4000")->keyboard_layout, "gx4000");
  // These are near misses: other letter case, a shorter prefix, a trailing space, a wrong last
  // letter at full length, and an id cut by one letter. A comparison that stops at the shorter
  // length would accept some of them.
  for (const char* id : {"CPC-464", "cpc-46", "cpc-464 ", "gx400x", "cpc-6128-plu", ""}) {
    EXPECT_EQ(find_model(id), nullptr) << id;
  }
}

TEST(CpcAdapter, CreateRefusesForeignIdsAndHostsWithoutXrgb) {
  RecordingHost host;
  // The definition is a valid one for the cpc-464, so the refusal can come only from the id.
  CoreInstance zx81(api(), "zx81", host, plena::test::shipped_definition("cpc-464"));
  EXPECT_EQ(zx81.status(), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(thread_error(), "el core 'amstrad-cpc' no implementa 'zx81'");
  CoreInstance upper(api(), "CPC-464", host, plena::test::shipped_definition("cpc-464"));
  EXPECT_EQ(upper.status(), PLENA_STATUS_INVALID_ARGUMENT);
  // The id is checked before the host is asked for anything, so neither refusal leaves a request
  // behind.
  EXPECT_TRUE(host.requests.empty());

  host.accept_pixel_format = false;
  CoreInstance refused(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
  EXPECT_EQ(refused.status(), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(thread_error(), "el programa no acepta el formato XRGB8888");
  // The pixel format is settled before the ROMs are fetched; a host that refuses it is not asked
  // for a file.
  EXPECT_TRUE(host.rom_names.empty());

  const std::string text = plena::test::shipped_definition("cpc-464").dump();
  // The last two members, which would connect the host, are null. Create must report the format as
  // not accepted and leave the instance pointer null.
  const plena_create_params params{"cpc-464", text.c_str(), nullptr, nullptr};
  plena_instance* instance = nullptr;
  EXPECT_EQ(api().create(&params, &instance), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(instance, nullptr);
  EXPECT_EQ(thread_error(), "el programa no acepta el formato XRGB8888");

  // "[1]" parses as JSON but is not an object. The host members are null here as well, yet the
  // definition error is the one reported, so the definition is checked before the host's pixel
  // format.
  const plena_create_params array{"cpc-464", "[1]", nullptr, nullptr};
  EXPECT_EQ(api().create(&array, &instance), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(thread_error(), "definicion JSON invalida");
}

TEST(CpcAdapter, The6128AsksTheHostInOrder) {
  RecordingHost host;
  // The ROMs are not required to be present in the test data; without them the test is skipped
  // rather than failed.
  if (!add_real_roms(host, "cpc-6128")) PLENA_SKIP_ABSENT() << "CPC 6128 ROMs absent";
  CoreInstance core(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  // The whole sequence of request numbers is compared, so adding, dropping or moving a host
  // request during create changes this list.
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3, 4, 7, 7, 5}));
  EXPECT_EQ(host.rom_names, (std::vector<std::string>{"cpc6128.rom", "cpcados.rom"}));
  EXPECT_EQ(host.audio->sample_rate, 44100u);
  EXPECT_EQ(host.audio->channels, 2u);
  ASSERT_TRUE(host.geometry.has_value());
  EXPECT_EQ(host.geometry->width, 768u);
  EXPECT_EQ(host.geometry->height, 272u);
  EXPECT_EQ(host.geometry->max_width, 768u);
  EXPECT_EQ(host.geometry->max_height, 272u);
  EXPECT_NEAR(host.geometry->aspect, 1.3032, 1e-9);

  // Reset kinds 0 and 1 are accepted and 2 is the first one past them. This error belongs to a
  // live instance, so it is read from the instance and not from the thread.
  EXPECT_EQ(api().reset(core.get(), 2), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "reset: argumento invalido");
  EXPECT_EQ(api().reset(core.get(), 0), PLENA_STATUS_OK);
  EXPECT_EQ(api().reset(core.get(), 1), PLENA_STATUS_OK);

  nlohmann::json mono = plena::test::shipped_definition("cpc-6128");
  // The chip is found by its place in the shipped definition, so reordering the chips there breaks
  // this line. The sound chip and the audio section are changed together to keep the definition
  // consistent.
  mono["chips"][3]["params"]["stereo"] = "mono";
  mono["audio"]["channels"] = 1;
  // The copy brings along the ROMs already added, while its own audio record is filled by the
  // second create.
  RecordingHost mono_host = host;
  CoreInstance single(api(), "cpc-6128", mono_host, mono);
  ASSERT_EQ(single.status(), PLENA_STATUS_OK) << single.error();
  EXPECT_EQ(mono_host.audio->channels, 1u);
  plena_audio_buffer sound{};
  single.run_frames(2);
  ASSERT_EQ(api().audio(single.get(), &sound), PLENA_STATUS_OK);
  EXPECT_EQ(sound.channels, 1u);
  // At 44100 Hz and about 50 frames a second, one frame gives some 882 samples; the bound of 800
  // allows for a slightly shorter one.
  EXPECT_GT(sound.frame_count, 800u);
}

TEST(CpcAdapter, RomFaultsFailCreate) {
  RecordingHost host;
  // The contents are zeros because create looks at presence and size: 0x8000 bytes pass for the
  // first ROM, so the error names the second.
  host.roms["cpc6128.rom"] = std::vector<std::uint8_t>(0x8000, 0);
  CoreInstance missing(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  EXPECT_EQ(missing.status(), PLENA_STATUS_BIOS_MISSING);
  EXPECT_EQ(thread_error(), "BIOS faltante: cpcados.rom");
  // One byte under 16384. The ROM exists, but a wrong size is reported with the same status as a
  // missing one, and the message carries both sizes.
  host.roms["cpcados.rom"] = std::vector<std::uint8_t>(16383, 0);
  CoreInstance short_rom(api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128"));
  EXPECT_EQ(short_rom.status(), PLENA_STATUS_BIOS_MISSING);
  EXPECT_EQ(thread_error(), "cpcados.rom: tiene 16383 bytes, se esperan 16384");
}

TEST(CpcAdapter, APlusWithoutItsSystemCartridgeStartsWithAWarning) {
  RecordingHost host;
  // No ROM was added to the host. For a Plus this is a warning and not an error, because game
  // cartridges can start without the system one.
  CoreInstance core(api(), "cpc-6128-plus", host, plena::test::shipped_definition("cpc-6128-plus"));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(host.requests, (std::vector<std::uint32_t>{3, 4, 7, 1, 5}));
  EXPECT_EQ(host.warnings,
            (std::vector<std::string>{"plus_en.bin: sin el cartucho del sistema solo arrancan cartuchos de juegos"}));
  const std::vector<std::uint8_t> bytes(16, 0);
  const sdk::ContentView tape{PLENA_MEDIA_TAPE, "x.cdt", bytes};
  // The check is called directly on the core. A tape needs the BASIC in the system cartridge, so
  // what was a warning at create becomes an error naming both the tape and the absent file.
  const auto checked = core_of(core).check_system_cartridge(tape);
  ASSERT_FALSE(checked.has_value());
  EXPECT_EQ(checked.error().code, PLENA_STATUS_BIOS_MISSING);
  EXPECT_EQ(checked.error().message, "x.cdt: BIOS faltante: plus_en.bin (el cartucho del sistema, con el BASIC)");
  // The machine must also be able to run frames with no cartridge in place.
  core.run_frames(3);
}

// The document the machine information of a model must give, built from the model's
// own lists rather than the layout tables.
std::string cpc_label(const std::string& id) {
  static const std::vector<std::pair<std::string, std::string>> special{{"f_dot", "f."},
                                                                        {"bracket_left", "["},
                                                                        {"bracket_right", "]"},
                                                                        {"backslash", "\\"},
                                                                        {"caret", "^"},
                                                                        {"minus", "-"},
                                                                        {"at", "@"},
                                                                        {"semicolon", ";"},
                                                                        {"colon", ":"},
                                                                        {"slash", "/"},
                                                                        {"period", "."},
                                                                        {"comma", ","},
                                                                        {"joy1_up", "JOY UP"},
                                                                        {"joy1_down", "JOY DOWN"},
                                                                        {"joy1_left", "JOY LEFT"},
                                                                        {"joy1_right", "JOY RIGHT"},
                                                                        {"joy1_fire1", "JOY FIRE 1"},
                                                                        {"joy1_fire2", "JOY FIRE 2"}};
  for (const auto& [key, label] : special) {
    if (key == id) return label;
  }
  // Function keys f0 to f9 keep their lower-case id as the label. The length test leaves the
  // letter key "f" to the general rule, which gives "F".
  if (id.size() == 2 && id[0] == 'f' && std::isdigit(static_cast<unsigned char>(id[1]))) return id;
  std::string label = id;
  // The general rule turns "caps_lock" into "CAPS LOCK". The cast to unsigned char is needed
  // because std::toupper is undefined for negative values.
  for (char& c : label) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label;
}

// Builds the keyboard list as JSON. A console gets thirteen entries, pause and six for each of two
// pads; the other models get the full keyboard with a single joystick.
nlohmann::json expected_keyboard(bool console) {
  nlohmann::json keys = nlohmann::json::array();
  if (console) {
    keys.push_back({{"id", "pause"}, {"label", "PAUSE"}});
    for (int pad = 1; pad <= 2; ++pad) {
      for (const char* part : {"up", "down", "left", "right", "fire1", "fire2"}) {
        std::string label = fmt::format("JOY {} {}", pad, cpc_label(part));
        // The special labels are keyed by the full "joy1_..." ids, so the bare part "fire1" comes
        // back as "FIRE1". The space goes in before the last digit: "JOY 1 FIRE1" becomes "JOY 1
        // FIRE 1".
        if (label.ends_with("FIRE1") || label.ends_with("FIRE2")) label.insert(label.size() - 1, " ");
        keys.push_back({{"id", fmt::format("joy{}_{}", pad, part)}, {"label", label}});
      }
    }
    return keys;
  }
  // The order counts, because the finished document is compared as text.
  const std::vector<std::string> ids{"cursor_up",   "cursor_right",
                                     "cursor_down", "f9",
                                     "f6",          "f3",
                                     "enter",       "f_dot",
                                     "cursor_left", "copy",
                                     "f7",          "f8",
                                     "f5",          "f1",
                                     "f2",          "f0",
                                     "clr",         "bracket_left",
                                     "return",      "bracket_right",
                                     "f4",          "shift",
                                     "backslash",   "control",
                                     "caret",       "minus",
                                     "at",          "p",
                                     "semicolon",   "colon",
                                     "slash",       "period",
                                     "0",           "9",
                                     "o",           "i",
                                     "l",           "k",
                                     "m",           "comma",
                                     "8",           "7",
                                     "u",           "y",
                                     "h",           "j",
                                     "n",           "space",
                                     "6",           "5",
                                     "r",           "t",
                                     "g",           "f",
                                     "b",           "v",
                                     "4",           "3",
                                     "e",           "w",
                                     "s",           "d",
                                     "c",           "x",
                                     "1",           "2",
                                     "esc",         "q",
                                     "tab",         "a",
                                     "caps_lock",   "z",
                                     "joy1_up",     "joy1_down",
                                     "joy1_left",   "joy1_right",
                                     "joy1_fire1",  "joy1_fire2",
                                     "del"};
  for (const auto& id : ids) keys.push_back({{"id", id}, {"label", cpc_label(id)}});
  return keys;
}

// Uses the two-call pattern: a null buffer returns the needed length with BUFFER_TOO_SMALL, and
// the second call fills a buffer of that length. The length includes the terminating zero, which
// the final resize removes.
std::string machine_info_text(const char* id) {
  std::size_t length = 0;
  EXPECT_EQ(api().machine_info(id, nullptr, &length), PLENA_STATUS_BUFFER_TOO_SMALL);
  std::string text(length, '\0');
  EXPECT_EQ(api().machine_info(id, text.data(), &length), PLENA_STATUS_OK);
  text.resize(length - 1);
  return text;
}

TEST(CpcAdapter, MachineInformationOfEveryModel) {
  struct Case {
    const char* id;
    const char* head;
    bool console;
  };
  // Each head holds the members that sort before "id". The JSON library writes object keys in
  // alphabetical order, so blank, channels and formats come first.
  const Case cases[] = {
      {"cpc-464", R"({"blank":{"tape":["cdt"]},"channels":2,"formats":{"snapshot":["sna"],"tape":["cdt","tzx"]},)",
       false},
      {"cpc-6128",
       R"({"blank":{"disk":["dsk"],"tape":["cdt"]},"channels":2,"formats":{"disk":["dsk"],"snapshot":["sna"],"tape":["cdt","tzx"]},)",
       false},
      {"cpc-464-plus",
       R"({"blank":{"tape":["cdt"]},"channels":2,"formats":{"cartridge":["cpr"],"snapshot":["sna"],"tape":["cdt","tzx"]},)",
       false},
      {"cpc-6128-plus",
       R"({"blank":{"disk":["dsk"],"tape":["cdt"]},"channels":2,"formats":{"cartridge":["cpr"],"disk":["dsk"],"snapshot":["sna"],"tape":["cdt","tzx"]},)",
       false},
      {"gx4000", R"({"blank":{},"channels":2,"formats":{"cartridge":["cpr"]},)", true},
  };
  for (const Case& c : cases) {
    // The last {} takes the tape_blocks value and the }} after it prints the closing brace of the
    // document.
    const std::string expected =
        fmt::format(R"({}"id":"{}","keyboard":{},"pixel_formats":["xrgb8888"],"sample_rate":44100,"tape_blocks":{}}})",
                    c.head, c.id, expected_keyboard(c.console).dump(), c.console ? "false" : "true");
    EXPECT_EQ(machine_info_text(c.id), expected) << c.id;
    // Asking twice must give the same text, so a call may not leave anything behind that alters
    // the next one.
    EXPECT_EQ(machine_info_text(c.id), machine_info_text(c.id));
  }
  // In the JSON text the backslash label is escaped, so it appears as two characters; the raw
  // string shows them as they are in the document.
  EXPECT_NE(machine_info_text("cpc-464").find(R"({"id":"backslash","label":"\\"})"), std::string::npos);
  // Ids are matched exactly here too: other letter case or a trailing space makes the machine
  // unknown, even when only the length is asked for.
  for (const char* id : {"GX4000", "cpc-464 "}) {
    std::size_t length = 0;
    EXPECT_EQ(api().machine_info(id, nullptr, &length), PLENA_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(thread_error(), "maquina desconocida");
  }
  EXPECT_EQ(api().machine_info(nullptr, nullptr, nullptr), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(thread_error(), "machine_info: id nulo");
}

TEST(CpcAdapter, CartridgesFillTheSpaceAndRepeat) {
  RecordingHost host;
  CoreInstance console(api(), "gx4000", host, plena::test::shipped_definition("gx4000"));
  ASSERT_EQ(console.status(), PLENA_STATUS_OK) << console.error();
  CpcCoreMachine& core = core_of(console);
  // Copies the part of the machine's memory after the RAM, which is where a cartridge is placed.
  // Being a copy, it can be compared after a later insert.
  const auto space = [&] {
    const auto& memory = core.machine->memory;
    return std::vector<std::uint8_t>(memory.begin() + static_cast<std::ptrdiff_t>(core.machine->ram_size()),
                                     memory.end());
  };

  const auto one = test::cpr_file({std::vector<std::uint8_t>(0x4000, 0x11)});
  ASSERT_TRUE(core.insert_cartridge({PLENA_MEDIA_CARTRIDGE, "uno.cpr", one}).has_value());
  EXPECT_EQ(core.cartridge_name, "uno.cpr");
  // One 16 KB bank is repeated through the whole 512 KB space, 0x80000 / 0x4000 = 32 times.
  EXPECT_EQ(space(), std::vector<std::uint8_t>(0x80000, 0x11));

  std::vector<std::vector<std::uint8_t>> banks;
  for (std::uint8_t b = 0; b < 5; ++b) banks.emplace_back(0x4000, static_cast<std::uint8_t>(0x20 + b));
  ASSERT_TRUE(core.insert_cartridge({PLENA_MEDIA_CARTRIDGE, "cinco.cpr", test::cpr_file(banks)}).has_value());
  const auto image = space();
  for (std::size_t copy = 0; copy < 4; ++copy) {
    // Five banks are rounded up to eight, a block of 8 * 0x4000 = 0x20000 bytes, and four such
    // blocks fill the space.
    const std::size_t base = copy * 0x20000;
    for (std::size_t b = 0; b < 8; ++b) {
      // Banks 5 to 7 of each block have no data in the file and read as 0xFF.
      const std::uint8_t expected = b < 5 ? static_cast<std::uint8_t>(0x20 + b) : 0xFF;
      EXPECT_EQ(image[base + b * 0x4000], expected) << copy << " " << b;
      // Testing the last byte as well as the first shows that the bank was copied whole and at the
      // right place.
      EXPECT_EQ(image[base + b * 0x4000 + 0x3FFF], expected) << copy << " " << b;
    }
  }

  const auto odd = core.insert_cartridge({PLENA_MEDIA_CARTRIDGE, "roto.cpr", std::vector<std::uint8_t>{'R', 'I'}});
  ASSERT_FALSE(odd.has_value());
  EXPECT_EQ(odd.error().code, PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_TRUE(odd.error().message.starts_with("roto.cpr: "));
  // A file that fails to parse must leave the earlier cartridge in place, so parsing has to finish
  // before memory is changed.
  EXPECT_EQ(space(), image);

  RecordingHost rom_host;
  // Zero-filled ROMs of the right size are enough, since the machine is created but never run.
  rom_host.roms["cpc6128.rom"] = std::vector<std::uint8_t>(0x8000, 0);
  rom_host.roms["cpcados.rom"] = std::vector<std::uint8_t>(0x4000, 0);
  CoreInstance cpc(api(), "cpc-6128", rom_host, plena::test::shipped_definition("cpc-6128"));
  ASSERT_EQ(cpc.status(), PLENA_STATUS_OK) << cpc.error();
  // The file is the same one the console accepted above, so the refusal comes from the model and
  // not from the contents.
  const auto refused = core_of(cpc).insert_cartridge({PLENA_MEDIA_CARTRIDGE, "uno.cpr", one});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(refused.error().message, "uno.cpr: el cartucho no entra en la maquina");
}

TEST(CpcAdapter, SnapshotSuggestions) {
  RecordingHost host;
  CoreInstance console(api(), "gx4000", host, plena::test::shipped_definition("gx4000"));
  ASSERT_EQ(console.status(), PLENA_STATUS_OK) << console.error();
  struct Case {
    std::uint8_t version;
    std::uint8_t machine;
    std::size_t ram_kb;
    const char* model;
  };
  // Below version 3 the model is chosen by RAM size: 64 KB gives the cpc-464 and 128 KB the
  // cpc-6128. In the version 3 cases the machine byte decides instead, and 3, 4 and 9 all lead to
  // the cpc-6128-plus, whatever the RAM.
  const Case cases[] = {
      {2, 0, 64, "cpc-464"}, {2, 0, 128, "cpc-6128"},      {3, 3, 64, "cpc-6128-plus"},
      {1, 0, 64, "cpc-464"}, {3, 4, 128, "cpc-6128-plus"}, {3, 9, 64, "cpc-6128-plus"},
  };
  for (const Case& c : cases) {
    // Suggestions accumulate in the host, so they are cleared for each case to be compared with a
    // single name.
    host.other_machines.clear();
    const auto file = test::sna_file(c.version, c.machine, c.ram_kb);
    const sdk::CoreError answer = core_of(console).check_snapshot_model({PLENA_MEDIA_SNAPSHOT, "juego.sna", file});
    EXPECT_EQ(answer.code, PLENA_STATUS_WRONG_MACHINE) << c.model;
    EXPECT_EQ(answer.message, fmt::format("juego.sna: el snapshot es de otro modelo ({})", c.model));
    EXPECT_EQ(host.other_machines, std::vector<std::string>{c.model});
  }

  // Suggestions that would come straight back end here.
  host.other_machines.clear();
  // Machine byte 6 in version 3 names the GX4000, which is the running model. Suggesting it would
  // send the user back to a console that takes no snapshots, so the answer is a plain refusal.
  const auto console_snapshot = test::sna_file(3, 6, 64);
  const sdk::CoreError gx = core_of(console).check_snapshot_model({PLENA_MEDIA_SNAPSHOT, "gx.sna", console_snapshot});
  EXPECT_EQ(gx.code, PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(gx.message, "gx.sna: el snapshot es de la GX4000, que no carga snapshots");
  EXPECT_TRUE(host.other_machines.empty());

  // Changing the id in place makes the check see a cpc-6128 without needing its ROMs.
  core_of(console).machine_id = "cpc-6128";
  // With 192 KB the file asks for more RAM than the machine has, and the model to suggest would be
  // the one already running.
  const auto big = test::sna_file(3, 2, 192);
  const sdk::CoreError same = core_of(console).check_snapshot_model({PLENA_MEDIA_SNAPSHOT, "big.sna", big});
  EXPECT_EQ(same.code, PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(same.message, "big.sna: el snapshot tiene mas RAM que la maquina");
  EXPECT_TRUE(host.other_machines.empty());

  // Ten bytes cannot hold the 256-byte header, so the file is reported as unrecognised before any
  // model is considered.
  const std::vector<std::uint8_t> junk(10, 0);
  const sdk::CoreError bad = core_of(console).check_snapshot_model({PLENA_MEDIA_SNAPSHOT, "x.sna", junk});
  EXPECT_EQ(bad.code, PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_TRUE(bad.message.starts_with("x.sna: "));
}

}  // namespace
}  // namespace plena::cores::cpc
