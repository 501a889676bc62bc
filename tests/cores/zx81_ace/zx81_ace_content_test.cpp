// load_content of both models: which contents load, which are refused and what a load
// leaves behind, over stand-in ROMs.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cores/zx81_ace/zx81_ace_core.hpp"
#include "cores/zx81_ace/zx81_ace_core_machine.hpp"
#include "cores/zx81_ace/zx81_ace_family.hpp"

namespace plena::cores::zx81_ace::test {
namespace {

// An .ace image whose RAM top asks for 1 KB and a 32 KB pack.
std::vector<std::uint8_t> ace_snapshot_needing_32k() {
  // The two bytes at 0x80 are the RAM top, low byte first: 0xC000. RAM starts at 0x3C00, so 1 KB
  // reaches 0x4000 and another 32 KB reaches 0xC000.
  std::vector<std::uint8_t> file(0x6000 + 2, 0);
  file[0x80] = 0x00;
  file[0x81] = 0xC0;
  file[0x6000] = 0xED;  // the end marker after the image
  return file;
}

TEST(Zx81AceContentTest, Zx81ContentChecks) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("zx81", host);
  const std::vector<std::uint8_t> program(40, 0x80);
  EXPECT_EQ(core.load("game.P", program, PLENA_MEDIA_TAPE), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(core.load("game.P", program, PLENA_MEDIA_SNAPSHOT), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(core.error(), "formato 'p' todavia no soportado por el ZX81");
  // A name that is only ".p" counts as having no extension. With no kind declared nothing
  // identifies the content; with the tape kind declared, the refusal is about the format instead,
  // and shows it as empty.
  EXPECT_EQ(core.load(".p", program), PLENA_STATUS_CONTENT_UNRECOGNIZED);
  EXPECT_EQ(core.error(), "contenido no reconocido para el ZX81: '.p'");
  EXPECT_EQ(core.load(".p", program, PLENA_MEDIA_TAPE), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(core.error(), "formato '' todavia no soportado por el ZX81");
  EXPECT_EQ(core.load("x.tap", program, PLENA_MEDIA_TAPE), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(core.error(), "formato 'tap' todavia no soportado por el ZX81");
}

TEST(Zx81AceContentTest, AceRefusesASpectrumTapeWithoutAReset) {
  RecordingHost host;
  add_looping_roms(host);
  Zx81AceCore core("jupiter-ace", host);
  // Moves the frame counter on, so that finding it unchanged after the refusal shows that the
  // machine was not reset.
  core.run_frames(3);
  const auto frame = core.registers()["frame"];
  // Drops the requests made during create, leaving the comparison below with the load's own.
  host.requests.clear();
  // A whole Spectrum header block of 19 bytes: the Spectrum's reader takes it.
  std::vector<std::uint8_t> spectrum(21, 0);
  // The block length comes first, low byte first: 0x13 is 19, and with the two length bytes that
  // fills the 21 bytes of the file.
  spectrum[0] = 0x13;
  spectrum[3] = 0x03;
  EXPECT_EQ(core.load("juego.tap", spectrum), PLENA_STATUS_WRONG_MACHINE);
  EXPECT_EQ(core.error(), "juego.tap: la cinta es de otra maquina (zx-spectrum-48k)");
  EXPECT_EQ(host.requests, std::vector<std::uint32_t>{PLENA_HOST_OTHER_MACHINE});
  EXPECT_EQ(host.other_machines, std::vector<std::string>{"zx-spectrum-48k"});
  EXPECT_EQ(core.registers()["frame"], frame);
}

// The boot keys of an Ace tape spell "load" and the name of its first dictionary header.
TEST(Zx81AceContentTest, AceTapeTypesLoadAndItsName) {
  struct Row {
    std::string name;
    std::string typed;
  };
  // A name with a space in it yields no boot keys at all, not even "load", though the tape is
  // still inserted.
  const Row rows[] = {{"hello", "load hello\n"}, {"two words", ""}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingHost host;
    add_looping_roms(host);
    // make_session leaves this pointer alone when creation fails, so it has to start as null for
    // the check below to mean anything. The session belongs to the returned owner, which must stay
    // alive while the reference is used.
    AceSession* ace = nullptr;
    const auto owner = make_session(host, "jupiter-ace", ace);
    ASSERT_NE(ace, nullptr);
    AceSession& session = *ace;
    const auto file = ace_tap(row.name);
    ASSERT_TRUE(session.load_content(sdk::ContentView{PLENA_MEDIA_NONE, "hello.tap", file}));
    EXPECT_TRUE(session.machine->tape.inserted);
    // Presses are separated by released frames: count each one where it starts.
    std::string typed;
    std::string_view last;
    for (int frame = 0; frame < 400; ++frame) {
      // The ROM here only loops and never reads the keyboard, so the flag is set by hand before
      // each frame.
      session.machine->key_wait_last = true;
      session.run_frame();
      const std::string_view key = session.typing_keys.main_key();
      // A press is counted on the change from no key to a key. A key held over several frames adds
      // one character, and the two l's of "hello" count separately because the key is released
      // between them.
      if (!key.empty() && last.empty()) {
        typed += key == "enter" ? std::string("\n") : key == "space" ? std::string(" ") : std::string(key);
      }
      last = key;
    }
    EXPECT_EQ(typed, row.typed);
  }
}

// typing_stop ends text jobs only: during boot keys it lifts the held key until the next
// frame, which presses the next key as planned.
TEST(Zx81AceContentTest, TypingStopLeavesBootKeysTyping) {
  // Plays the whole boot once and returns the key held after each frame, so a run with stops can
  // be compared with one without. EXPECT is used because ASSERT cannot return from a lambda that
  // yields a value.
  const auto keys_per_frame = [](bool stopping) {
    RecordingHost host;
    add_looping_roms(host);
    AceSession* ace = nullptr;
    const auto owner = make_session(host, "jupiter-ace", ace);
    EXPECT_NE(ace, nullptr);
    AceSession& session = *ace;
    const auto file = ace_tap("hello");
    EXPECT_TRUE(session.load_content(sdk::ContentView{PLENA_MEDIA_NONE, "hello.tap", file}));
    std::vector<std::string> keys;
    for (int frame = 0; frame < 400; ++frame) {
      session.machine->key_wait_last = true;
      session.run_frame();
      keys.emplace_back(session.typing_keys.main_key());
      // The frame's key is recorded before the stop, so lifting it does not alter the list. A
      // difference could only come from the stop having disturbed a later frame.
      if (stopping && frame % 3 == 0) {
        session.typing_stop();
        EXPECT_TRUE(session.typing_keys.main_key().empty());
        EXPECT_EQ(session.machine->rows, (std::array<std::uint8_t, 16>{}));
        // Boot keys are not a text job, so stopping during them leaves no "stopped" outcome
        // behind.
        EXPECT_EQ(nlohmann::json::parse(session.typing_status())["outcome"], "none");
      }
    }
    EXPECT_TRUE(session.typist.idle());
    return keys;
  };
  const auto plain = keys_per_frame(false);
  // Two runs that typed nothing would compare equal, so the plain run must first be seen to press
  // something.
  EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [](const std::string& k) { return !k.empty(); }));
  EXPECT_EQ(keys_per_frame(true), plain);
}

TEST(Zx81AceContentTest, AnAceSnapshotTooBigForThePackLeavesTheMachine) {
  RecordingHost host;
  add_looping_roms(host);
  nlohmann::json definition = shipped_definition("jupiter-ace");
  // 0x4400 is 1 KB plus a 16 KB pack, half of what the snapshot asks for.
  definition["memory"][1]["size"] = "0x4400";
  Zx81AceCore core("jupiter-ace", host, definition);
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  core.run_frames(5);
  const auto before = core.registers();
  EXPECT_EQ(core.load("big.ace", ace_snapshot_needing_32k()), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(
      core.error(),
      "big.ace: el snapshot necesita una ampliacion de RAM de 32 KB (la maquina tiene 16 KB)"
      ": se elige en Máquina > Hardware... > Memoria RAM (35 KB), o con \"ram\": \"35k\" en las opciones de config/jupiter-ace/system.json");
  EXPECT_EQ(core.registers(), before);
  // Declared as a tape, the same file is refused for its format, and the size of the pack does not
  // enter into the message.
  EXPECT_EQ(core.load("big.ace", ace_snapshot_needing_32k(), PLENA_MEDIA_TAPE), PLENA_STATUS_MEDIA_UNSUPPORTED);
  EXPECT_EQ(core.error(), "formato 'ace' todavia no soportado por la Jupiter Ace");
}

}  // namespace
}  // namespace plena::cores::zx81_ace::test
