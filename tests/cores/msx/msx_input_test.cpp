/*
 * Feeds host keys, a cursor device, a joystick and typed texts into the core, and looks at the
 * keyboard rows, joystick lines and typist inside the machine. Device state enters through
 * set_input and text through type_text; both end in the same rows, where a set bit is a pressed
 * key. Typing starts only once machine->prompts shows that the BIOS has asked for keys, so the
 * tests raise that counter by hand. After that they advance one frame at a time where the order or
 * length of key presses matters.
 */
#include <gtest/gtest.h>

#include "cbios_machines.hpp"
#include "core_fixture.hpp"
#include "support/testdata.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::machine_of;

TEST(MsxInput, DevicesAndPorts) {
  RecordingHost host;
  CoreInstance core(api(), "msx-cf3000", host, test::idle_definition("msx-cf3000", host));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  std::array<plena_input_device, 3> devices{};
  std::uint32_t count = 2;
  // With room for two of three devices the call writes the needed count back and leaves the array
  // untouched, so a caller can size its array and ask again.
  EXPECT_EQ(api().input_devices(core.get(), devices.data(), &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(core.error(), "input_devices: hace falta lugar para 3 elementos");
  EXPECT_EQ(devices[0].id, nullptr);
  count = 3;
  ASSERT_EQ(api().input_devices(core.get(), devices.data(), &count), PLENA_STATUS_OK);
  EXPECT_STREQ(devices[0].label, "Teclado");
  EXPECT_STREQ(devices[1].label, "Cursor (SPACE, M)");
  EXPECT_STREQ(devices[2].label, "MSX");
  EXPECT_STREQ(devices[2].id, "msx");

  plena_input_state state{};
  // Ports 0 to 2 go with the three devices listed above, so 3 is the first invalid one.
  EXPECT_EQ(api().set_input(core.get(), 3, &state), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "set_input: el MSX no tiene el puerto 3");
  // The cursor device on port 1: fire presses space (row 8, column 0), no port bits.
  state.buttons = 0x10;
  ASSERT_EQ(api().set_input(core.get(), 1, &state), PLENA_STATUS_OK);
  const MsxMachine& machine = *machine_of(core.get()).machine;
  EXPECT_EQ(machine.rows[8], 0x01);
  EXPECT_EQ(machine.joystick_lines[0], 0);
  EXPECT_EQ(machine.joystick_lines[1], 0);
  // The MSX joystick on port 2 sets its port byte.
  state.buttons = 0x21;
  // Port 2 is joystick_lines[1], as port 0 is the keyboard. The buttons arrive there unchanged:
  // 0x21 in, 0x21 out.
  ASSERT_EQ(api().set_input(core.get(), 2, &state), PLENA_STATUS_OK);
  EXPECT_EQ(machine.joystick_lines[1], 0x21);
  plena_input_state keys{};
  // Key n is bit n % 8 of keys[n / 8]: key 1 is bit 1 of byte 0, and key 24 in the next test is
  // bit 0 of byte 3.
  keys.keys[0] = 0x02;  // key 1: "1"
  ASSERT_EQ(api().set_input(core.get(), 0, &keys), PLENA_STATUS_OK);
  EXPECT_EQ(machine.rows[0], 0x02);
}

// Where a layout has the key that gives the quote. Shift is not part of the case, since it is row
// 6, column 0 on both layouts.
struct QuoteCase {
  const char* model;
  std::uint8_t row;
  std::uint8_t column_bit;
};

// The keyboard rows of each frame the typist types.
std::vector<std::array<std::uint8_t, 16>> typed_frames(CoreInstance& core, int frames) {
  std::vector<std::array<std::uint8_t, 16>> out;
  for (int i = 0; i < frames; ++i) {
    core.run_frames(1);
    // The check follows the frame, so the frame in which the typist finishes is left out. The
    // host's own keys may already count again in that one, and would be mistaken for typed keys.
    if (machine_of(core.get()).typist.idle()) break;
    out.push_back(machine_of(core.get()).machine->rows);
  }
  return out;
}

TEST(MsxInput, QuoteIsShiftedOnEachLayout) {
  // msx-int: shift + apostrophe (row 2, column 0); msx-jp: shift + 2 (row 0, column 2).
  for (const QuoteCase& c : {QuoteCase{"msx-vg8020", 2, 0x01}, QuoteCase{"msx-cf3000", 0, 0x04}}) {
    SCOPED_TRACE(c.model);
    RecordingHost host;
    CoreInstance core(api(), c.model, host, test::idle_definition(c.model, host));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    plena_input_state keys{};
    keys.keys[3] = 0x01;  // key 24: "c" on both layouts
    // No later set_input lets this key go, so it stays held while the text is typed and
    // afterwards. It sits at row 3, column 0.
    api().set_input(core.get(), 0, &keys);
    machine_of(core.get()).machine->prompts = 1;  // a BIOS that has asked for keys
    ASSERT_EQ(api().type_text(core.get(), "\"\n"), PLENA_STATUS_OK);
    bool quote = false;
    bool enter = false;
    bool host_key = false;
    for (const auto& rows : typed_frames(core, 30)) {
      // Shift and the key have to be down in the same frame; seeing each in a different frame
      // would not give a quote.
      quote = quote || ((rows[6] & 0x01) != 0 && (rows[c.row] & c.column_bit) != 0);
      enter = enter || (rows[7] & 0x80) != 0;
      host_key = host_key || (rows[3] & 0x01) != 0;
    }
    EXPECT_TRUE(quote);
    EXPECT_TRUE(enter);
    EXPECT_FALSE(host_key) << "the host keyboard is ignored while text is typed";
    EXPECT_EQ(machine_of(core.get()).machine->rows[3], 0x01) << "and counts again afterwards";
  }
}

TEST(MsxInput, TypingStatusAndSkippedCharacters) {
  RecordingHost host;
  CoreInstance core(api(), "msx-vg8020", host, test::idle_definition("msx-vg8020", host));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  machine_of(core.get()).machine->prompts = 1;  // a BIOS that has asked for keys
  // Both letters are accented and neither can be typed, so the text is refused as a whole and the
  // status stays at "none".
  EXPECT_EQ(api().type_text(core.get(), "\xC3\xA1\xC3\xA9"), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(core.error(), "type_text: ningun caracter del texto se puede tipear en el MSX");
  EXPECT_EQ(core.text(api().typing_status),
            R"({"issues":[],"lines_done":0,"lines_total":0,"outcome":"none","program":false})");
  // Only the accented letter is skipped. It counts as one character although it takes two bytes in
  // UTF-8, and the carriage return and the tab are not counted as skipped.
  ASSERT_EQ(api().type_text(core.get(), "a\xC3\xA1\r\tb"), PLENA_STATUS_OK);
  EXPECT_EQ(host.warnings, (std::vector<std::string>{"type_text: se saltearon 1 caracteres que el MSX no tiene"}));
  EXPECT_NE(core.text(api().typing_status).find("\"running\""), std::string::npos);
  core.run_frames(40);
  EXPECT_NE(core.text(api().typing_status).find("\"done\""), std::string::npos);
  ASSERT_EQ(api().type_text(core.get(), "abc"), PLENA_STATUS_OK);
  ASSERT_EQ(api().typing_stop(core.get()), PLENA_STATUS_OK);
  EXPECT_NE(core.text(api().typing_status).find("\"stopped\""), std::string::npos);
}

// Keys pressed before the BIOS first asks for keys are lost: a text given while it starts
// waits for its input hook, as the content's start-up lines do, and takes their place.
TEST(MsxInput, ATextGivenAtStartWaitsForTheBiosAndReplacesTheStartUpLines) {
  for (const bool tape : {false, true}) {
    SCOPED_TRACE(tape ? "tape" : "no content");
    RecordingHost host;
    CoreInstance core(api(), "msx-vg8020", host, test::idle_definition("msx-vg8020", host));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    MsxCoreMachine& m = machine_of(core.get());
    if (tape) {
      // Ten type bytes and a name padded to six characters make a 16-byte header. Loading this
      // tape fills boot_lines, the start-up lines that the text has to replace.
      std::vector<std::uint8_t> basic_header(10, 0xD3);
      for (const char c : std::string("JUEGO ")) basic_header.push_back(static_cast<std::uint8_t>(c));
      ASSERT_EQ(core.load("juego.cas", test::cas_file({basic_header, {1}})), PLENA_STATUS_OK) << core.error();
      ASSERT_FALSE(m.boot_lines.empty());
    }
    ASSERT_EQ(api().type_text(core.get(), "ab"), PLENA_STATUS_OK);
    for (int frame = 0; frame < 30; ++frame) {
      core.run_frames(1);
      // With prompts still at 0 no key may be down, neither from the text nor from a start-up
      // line.
      ASSERT_EQ(m.machine->rows, (std::array<std::uint8_t, 16>{})) << "frame " << frame;
    }
    m.machine->prompts = 1;  // the BIOS reaches its input hook
    std::string typed;
    std::string_view last;
    for (int frame = 0; frame < 200; ++frame) {
      core.run_frames(1);
      // An unshifted key is in slot 0 with slot 1 empty; with shift, shift takes slot 0 and the
      // key slot 1. Looking at slot 1 first therefore gives the key itself.
      const std::string_view key = m.typed_keys[1].empty() ? m.typed_keys[0] : m.typed_keys[1];
      // A key counts only when it follows a frame without one, so a key held for several frames is
      // noted once: "a", "a", "", "b" gives "a b ".
      if (!key.empty() && last.empty()) typed += std::string(key) + " ";
      last = key;
      // Each later prompt would start the next start-up line.
      ++m.machine->prompts;
    }
    EXPECT_EQ(typed, "a b ");
  }
}

TEST(MsxInput, TypingStopLeavesABootLine) {
  RecordingHost host;
  CoreInstance core(api(), "msx-vg8020", host, test::idle_definition("msx-vg8020", host));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  MsxCoreMachine& m = machine_of(core.get());
  // A start-up line of two keys is put in directly, with no content loaded. The prompt set below
  // lets the next frame begin it.
  m.boot_lines = {{KeyPress{{"r", ""}, 0}, KeyPress{{"u", ""}, 3}}};
  m.machine->prompts = 1;
  core.run_frames(1);
  EXPECT_FALSE(m.typist.idle());
  ASSERT_EQ(api().typing_stop(core.get()), PLENA_STATUS_OK);
  // typing_stop reports OK but ends only texts given through type_text; the start-up line goes on.
  EXPECT_FALSE(m.typist.idle());
  // A reset, unlike typing_stop, drops the line being typed and those still waiting.
  ASSERT_EQ(api().reset(core.get(), 0), PLENA_STATUS_OK);
  EXPECT_TRUE(m.typist.idle());
  EXPECT_TRUE(m.boot_lines.empty());
}

// The BIOS reads CAPS for each letter it makes: with CAPS on (CAPST not 0), a letter of
// the text goes with the shift the other way, so that it still comes out as written.
TEST(MsxInput, ALetterTypedWithCapsOnTakesTheOtherShift) {
  RecordingHost host;
  if (!test::add_cbios(host, test::Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(test::Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  // A cartridge that takes every key: call CHGET, jr back.
  std::vector<std::uint8_t> cartridge(0x4000, 0xFF);
  // The "AB" mark is followed by the start address 0x4010, low byte first. At offset 0x10 come the
  // call to 0x009F and a jump of -5: the jump ends at 0x4015, so it leads back to 0x4010.
  const std::vector<std::uint8_t> code = {0x41, 0x42, 0x10, 0x40, 0, 0,    0,    0,    0,    0,   0,
                                          0,    0,    0,    0,    0, 0xCD, 0x9F, 0x00, 0x18, 0xFB};
  std::copy(code.begin(), code.end(), cartridge.begin());
  ASSERT_EQ(core.load("teclas.rom", cartridge), PLENA_STATUS_OK) << core.error();
  // Gives the BIOS time to start and hand over to the cartridge before CAPST is poked.
  core.run_frames(300);
  MsxCoreMachine& m = machine_of(core.get());
  m.machine->prompts = 1;  // a BIOS that has asked for keys
  for (const bool caps : {false, true}) {
    SCOPED_TRACE(caps ? "CAPS on" : "CAPS off");
    ASSERT_TRUE(m.poke(0xFCAB, caps ? 0xFF : 0x00).has_value());
    ASSERT_EQ(api().type_text(core.get(), "aB"), PLENA_STATUS_OK);
    std::vector<std::string> presses;
    for (int frame = 0; frame < 200 && !m.typist.idle(); ++frame) {
      const std::array<std::string_view, 2> before = m.typed_keys;
      core.run_frames(1);
      // Notes a press when the held keys change to something other than none, so releases and held
      // frames add nothing. Shift and letter have to appear together: shift showing up a frame
      // earlier would add an entry of its own and fail the comparison.
      if (m.typed_keys != before && !(m.typed_keys[0].empty() && m.typed_keys[1].empty())) {
        presses.push_back(std::string(m.typed_keys[0]) + "+" + std::string(m.typed_keys[1]));
      }
    }
    // Tells a finished text from a loop that ran out of its 200 frames.
    EXPECT_TRUE(m.typist.idle());
    // With CAPS on, "a" needs shift to come out small, and "B" comes out as a capital without it.
    const std::vector<std::string> expected =
        caps ? std::vector<std::string>{"shift+a", "b+"} : std::vector<std::string>{"a+", "shift+b"};
    EXPECT_EQ(presses, expected);
  }
}

}  // namespace
}  // namespace plena::cores::msx
