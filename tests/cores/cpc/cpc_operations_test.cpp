/*
 * Drives a CPC core through the C function table that api() returns and checks three things side
 * by side: the status code, the Spanish error text and the machine behind the core, reached with
 * core_of. Most of the tests share a 6128 whose ROMs are zeros, so nothing in the machine reacts
 * to keys and the key matrix shows what the host and the typist put there. The tests that check
 * typing frame by frame first run start_up_limit frames, because a text given earlier is held
 * back. The last test needs a real ROM, since BASIC itself must answer, and skips without it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cores/cpc/core_fixture.hpp"
#include "cores/cpc/screen_text.hpp"
#include "support/testdata.hpp"
#include "util/file_io.hpp"

namespace plena::cores::cpc {
namespace {

using test::add_real_roms;
using test::api;
using test::core_of;
using test::CoreInstance;
using test::RecordingHost;
using Bytes = std::vector<std::uint8_t>;

// A 6128 on ROMs of zeros: the processor runs NOPs through memory.
RecordingHost blank_roms() {
  RecordingHost host;
  // The first image is 32 KiB and the disc ROM 16 KiB.
  host.roms["cpc6128.rom"] = Bytes(0x8000, 0);
  host.roms["cpcados.rom"] = Bytes(0x4000, 0);
  return host;
}

// The host is declared before the core because members are built in order and destroyed in
// reverse: it must be filled with ROMs before the core is created from it, and it is still there
// when the core goes away. Tests later read the core's warnings from this same host.
struct Blank6128 {
  RecordingHost host = blank_roms();
  CoreInstance core{api(), "cpc-6128", host, plena::test::shipped_definition("cpc-6128")};
};

TEST(CpcOperations, OptionsAndTheirRefusals) {
  Blank6128 cpc;
  ASSERT_EQ(cpc.core.status(), PLENA_STATUS_OK) << cpc.core.error();
  EXPECT_EQ(
      cpc.core.text(api().options),
      R"([{"id":"fast_load","value":true},{"id":"tape_auto_play","value":true},{"id":"tape_sound","value":true},)"
      R"({"id":"fast_load_disk","value":true},{"id":"joystick1","value":"amstrad1"},{"id":"joystick2","value":"amstrad2"}])");
  // Starts at neither 0 nor 1, so the 0 expected after turning fast_load off cannot be this
  // starting value.
  std::uint8_t out = 9;
  struct Case {
    const char* id;
    const char* value;
    const char* message;
  };
  // Values are JSON text, which is why a string carries its own quotes. A joystick number other
  // than 1 or 2 fails as an unknown option, not as a bad value, while 1 for fast_load parses as
  // JSON but has the wrong type.
  const Case refusals[] = {
      {"joystick3", "\"none\"", "opcion desconocida: joystick3"},
      {"joystick0", "\"none\"", "opcion desconocida: joystick0"},
      {"joystick123", "\"none\"", "opcion desconocida: joystick123"},
      {"fast_load", "1", "fast_load: debe ser true o false"},
      {"crtc_type", "0", "opcion desconocida: crtc_type"},
      {"fast_load", "", "valor JSON invalido para la opcion fast_load"},
      {"joystick1", "\"kempston\"", "joystick no valido para el puerto 1: \"kempston\""},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(api().set_option(cpc.core.get(), c.id, c.value, &out), PLENA_STATUS_OPTION_INVALID) << c.id;
    EXPECT_EQ(cpc.core.error(), c.message);
  }
  EXPECT_EQ(api().set_option(cpc.core.get(), "fast_load", "false", &out), PLENA_STATUS_OK);
  EXPECT_EQ(out, 0);
  EXPECT_FALSE(core_of(cpc.core).machine->fast_load);
  EXPECT_EQ(api().set_option(cpc.core.get(), "joystick2", "\"none\"", &out), PLENA_STATUS_OK);
  EXPECT_EQ(api().set_option(cpc.core.get(), "tape_sound", "false", &out), PLENA_STATUS_OK);
  // Turning fast_load off leaves fast_load_disk on: the two are independent. The order of the list
  // is part of what is compared.
  EXPECT_EQ(
      cpc.core.text(api().options),
      R"([{"id":"fast_load","value":false},{"id":"tape_auto_play","value":true},{"id":"tape_sound","value":false},)"
      R"({"id":"fast_load_disk","value":true},{"id":"joystick1","value":"amstrad1"},{"id":"joystick2","value":"none"}])");

  // The console lists just its joysticks, so fast_load, which the 6128 accepts, is refused here as
  // an unknown option.
  RecordingHost host;
  CoreInstance console(api(), "gx4000", host, plena::test::shipped_definition("gx4000"));
  EXPECT_EQ(console.text(api().options),
            R"([{"id":"joystick1","value":"amstrad1"},{"id":"joystick2","value":"amstrad2"}])");
  EXPECT_EQ(api().set_option(console.get(), "fast_load", "true", &out), PLENA_STATUS_OPTION_INVALID);
  EXPECT_EQ(console.error(), "opcion desconocida: fast_load");
}

TEST(CpcOperations, InputReachesTheKeyboardMatrix) {
  Blank6128 cpc;
  CpcCoreMachine& core = core_of(cpc.core);
  // The count goes in as the room available and comes back as the number needed: 2 is too small,
  // the call sets it to 3, and the second call passes that 3 and fits.
  std::uint32_t count = 2;
  plena_input_device devices[3]{};
  EXPECT_EQ(api().input_devices(cpc.core.get(), devices, &count), PLENA_STATUS_BUFFER_TOO_SMALL);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(cpc.core.error(), "input_devices: hace falta lugar para 3 elementos");
  ASSERT_EQ(api().input_devices(cpc.core.get(), devices, &count), PLENA_STATUS_OK);
  EXPECT_STREQ(devices[0].id, "keyboard");
  EXPECT_STREQ(devices[0].label, "Teclado");
  EXPECT_STREQ(devices[1].id, "amstrad1");

  plena_input_state state{};
  EXPECT_EQ(api().set_input(cpc.core.get(), 3, &state), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(cpc.core.error(), "set_input: el CPC no tiene el puerto 3");
  // Key 0 of the layout is cursor up: row 0, bit 0. The first pad's fire is row 9, bit 4.
  state.keys[0] = 1;
  ASSERT_EQ(api().set_input(cpc.core.get(), 0, &state), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[0], 0x01);
  // The pad's state has no keys set, yet row 0 keeps its 0x01 below: each port's input is held
  // apart and the matrix is their union. Button bit 4 lands on row 9 as 1 << 4, or 0x10.
  plena_input_state pad{};
  pad.buttons = 1u << 4;
  ASSERT_EQ(api().set_input(cpc.core.get(), 1, &pad), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[9], 0x10);
  EXPECT_EQ(core.machine->key_matrix[0], 0x01);

  // A typed text keeps the host's keys away; boot keys mix with them.
  ASSERT_EQ(api().type_text(cpc.core.get(), "x"), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[0], 0x00);
  // Stopping the text brings row 0 back to 0x01 without another set_input, so the core must
  // remember the host's last state while it is kept out of the matrix.
  ASSERT_EQ(api().typing_stop(cpc.core.get()), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[0], 0x01);
}

TEST(CpcOperations, MemoryPeekAndPoke) {
  Blank6128 cpc;
  CpcCoreMachine& core = core_of(cpc.core);
  plena_memory_view view{};
  ASSERT_EQ(api().memory(cpc.core.get(), PLENA_MEMORY_SYSTEM_RAM, &view), PLENA_STATUS_OK);
  // 128 KiB, the full memory of a 6128, not the 64 KiB the processor can address at once.
  EXPECT_EQ(view.size, 131072u);
  EXPECT_EQ(api().memory(cpc.core.get(), PLENA_MEMORY_VIDEO, &view), PLENA_STATUS_UNSUPPORTED);
  EXPECT_EQ(cpc.core.error(), "el CPC solo tiene la RAM del sistema");
  std::uint8_t value = 0;
  // 0x10000 is the first address past 16 bits; it must be refused and not wrap round to 0.
  EXPECT_EQ(api().peek(cpc.core.get(), 0x10000, &value), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(cpc.core.error(), "peek: direccion mayor que 0xFFFF");
  EXPECT_EQ(api().poke(cpc.core.get(), 0x10000, 1), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(cpc.core.error(), "poke: direccion mayor que 0xFFFF");
  // Under the enabled lower ROM a poke lands in RAM and a peek still reads the ROM.
  core.machine->memory[core.machine->lower_rom_offset] = 0x5A;
  // ROM and RAM share one array, with the lower ROM at its own offset. The ROM byte is 0x5A and
  // the poke writes 0xA5, so the two checks tell which copy each call touched.
  ASSERT_EQ(api().poke(cpc.core.get(), 0x0000, 0xA5), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->memory[0], 0xA5);
  ASSERT_EQ(api().peek(cpc.core.get(), 0x0000, &value), PLENA_STATUS_OK);
  EXPECT_EQ(value, 0x5A);
}

TEST(CpcOperations, AFrameNeverRunsPastItsLongestLength) {
  Blank6128 cpc;
  CpcCoreMachine& core = core_of(cpc.core);
  // With the CRTC never reaching a vertical sync, only the bound ends frames.
  core.machine->crtc.r[7] = 0x7F;
  core.machine->crtc.r[4] = 0x7F;
  for (int i = 0; i < 5; ++i) {
    // Read before the run, because run_frame moves frame_start on; the difference afterwards is
    // the length of the frame just run, which may pass longest_frame by 23 at most.
    const std::uint64_t start = core.machine->frame_start;
    ASSERT_EQ(api().run_frame(cpc.core.get()), PLENA_STATUS_OK);
    EXPECT_LE(core.machine->frame_start - start, longest_frame + 23);
  }
  const auto registers = cpc.core.registers();
  EXPECT_EQ(registers["frame"], core.machine->frame_count);
  // The number is exact, so a register added to or dropped from the core's list needs this line
  // changed too.
  EXPECT_EQ(registers.size(), 14u);
}

TEST(CpcOperations, TypingReportsItsOutcome) {
  Blank6128 cpc;
  // Blank ROMs never scan the keyboard: past the start's wait a text goes at once.
  cpc.core.run_frames(CpcCoreMachine::start_up_limit);
  // Asks the core again on each call, so every check sees the outcome at that moment.
  const auto status = [&] { return nlohmann::json::parse(cpc.core.text(api().typing_status))["outcome"]; };
  EXPECT_EQ(status(), "none");
  EXPECT_EQ(api().type_text(cpc.core.get(), ""), PLENA_STATUS_INVALID_ARGUMENT);
  EXPECT_EQ(cpc.core.error(), "type_text: ningun caracter del texto se puede tipear en el CPC");
  // The three escaped bytes are one UTF-8 character, the euro sign, so the warning counts 1 and
  // not 3. The literal is split before the b because a hex escape would otherwise swallow it as
  // another digit.
  ASSERT_EQ(api().type_text(cpc.core.get(),
                            "a\xE2\x82\xAC"
                            "b"),
            PLENA_STATUS_OK);
  // Comparing the whole list also proves that nothing before this text left a warning.
  EXPECT_EQ(cpc.host.warnings, std::vector<std::string>{"type_text: se saltearon 1 caracteres que el CPC no tiene"});
  EXPECT_EQ(status(), "running");
  cpc.core.run_frames(20);
  EXPECT_EQ(status(), "done");
  ASSERT_EQ(api().type_text(cpc.core.get(), "abc"), PLENA_STATUS_OK);
  // Three frames are too few to finish three keys, so the stop finds work left and the outcome is
  // "stopped", not "done".
  cpc.core.run_frames(3);
  ASSERT_EQ(api().typing_stop(cpc.core.get()), PLENA_STATUS_OK);
  EXPECT_EQ(status(), "stopped");
  EXPECT_TRUE(core_of(cpc.core).typist.idle());

  // Boot keys wait for the firmware, and a reset drops them.
  core_of(cpc.core).type_boot_keys(core_of(cpc.core).config.cpm_boot_keys);
  // Boot keys do not touch the reported outcome, which still belongs to the last text; only idle()
  // shows that they are pending.
  EXPECT_EQ(status(), "stopped");
  EXPECT_FALSE(core_of(cpc.core).typist.idle());
  ASSERT_EQ(api().reset(cpc.core.get(), 0), PLENA_STATUS_OK);
  EXPECT_TRUE(core_of(cpc.core).typist.idle());
}

// A second text replaces the first mid-key; the key being held must outlive the list it
// came from when the host's keys are merged in (a use after free under the sanitizer).
TEST(CpcOperations, ASecondTextThenHostKeys) {
  Blank6128 cpc;
  CpcCoreMachine& core = core_of(cpc.core);
  cpc.core.run_frames(CpcCoreMachine::start_up_limit);
  ASSERT_EQ(api().type_text(cpc.core.get(), "abc"), PLENA_STATUS_OK);
  // Two frames leave the first text with a key still down when the second arrives.
  cpc.core.run_frames(2);
  ASSERT_EQ(api().type_text(cpc.core.get(), "xyz"), PLENA_STATUS_OK);
  plena_input_state state{};
  state.keys[0] = 1;  // cursor up: row 0, bit 0
  ASSERT_EQ(api().set_input(cpc.core.get(), 0, &state), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[0], 0x00);
  // The limit of 100 frames turns a typist that never finishes into a failed check below instead
  // of an endless loop.
  for (int frame = 0; frame < 100 && !core.typist.idle(); ++frame) cpc.core.run_frames(1);
  EXPECT_TRUE(core.typist.idle());
  ASSERT_EQ(api().set_input(cpc.core.get(), 0, &state), PLENA_STATUS_OK);
  EXPECT_EQ(core.machine->key_matrix[0], 0x01);
}

// A text reaches BASIC when typed into a machine at work, and one given as the machine
// restarts waits for the firmware's keyboard scan instead of being lost in its start.
TEST(CpcOperations, TypedTextReachesBasic) {
  struct Case {
    const char* name;
    int reset_kind;  // -1: no reset before typing
  };
  const Case cases[] = {
      {"at work", -1}, {"after a reset", PLENA_RESET_SOFT}, {"after a power cycle", PLENA_RESET_POWER_CYCLE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    if (!add_real_roms(host, "cpc-464")) PLENA_SKIP_ABSENT() << "cpc464.rom absent";
    CoreInstance core(api(), "cpc-464", host, plena::test::shipped_definition("cpc-464"));
    ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
    core.run_frames(100);
    if (c.reset_kind >= 0) {
      ASSERT_EQ(api().reset(core.get(), static_cast<std::uint32_t>(c.reset_kind)), PLENA_STATUS_OK);
    }
    ASSERT_EQ(api().type_text(core.get(), "print 6*7\n"), PLENA_STATUS_OK);
    // After a reset the firmware has to start again before it scans the keyboard, so those cases
    // get 200 frames where a machine at its prompt gets 80.
    core.run_frames(c.reset_kind >= 0 ? 200 : 80);
    const auto rom = read_file(*plena::test::testdata_file("roms/cpc464.rom"), 0x8000);
    ASSERT_TRUE(rom.has_value());
    const auto lines = test::screen_text(*core_of(core).machine, *rom);
    EXPECT_TRUE(test::shows(lines, "print 6*7"));
    // The typed line contains no 42, so this can only come from BASIC working out the product; the
    // leading space is where it prints the sign of a number.
    EXPECT_TRUE(test::shows(lines, " 42"));
  }
}

}  // namespace
}  // namespace plena::cores::cpc
