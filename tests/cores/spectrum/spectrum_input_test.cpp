/*
 * Follows host input to the ports a Spectrum program reads, and the tape state to the fast-loading
 * reports sent to the host. The tests create the core object directly instead of through the C
 * table, so they can read ports and set machine fields themselves. Options that choose a device
 * are set before the input meant for it.
 */
#include <gtest/gtest.h>

#include "cores/spectrum/spectrum_family.hpp"
#include "cores/spectrum/spectrum_host.hpp"

namespace plena::cores::spectrum {
namespace {

std::unique_ptr<SpectrumCoreMachine> make_core(const char* id, test::SpectrumHost& host) {
  host.roms["spectrum.rom"] = test::looping_rom();
  auto made =
      SpectrumFamily::create(id, test::shipped_definition(id), sdk::HostLink{&test::SpectrumHost::callback, &host});
  // ASSERT macros return without a value and cannot be used in a function with a result, so a
  // failure comes back as null and each test asserts on that.
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message);
  return made ? std::move(*made) : nullptr;
}

TEST(SpectrumInput, JoysticksReachTheirPortsAndKeys) {
  test::SpectrumHost host;
  auto core = make_core("zx-spectrum-48k", host);
  ASSERT_NE(core, nullptr);
  plena_input_state state{};
  state.buttons = 0x01 | 0x10;  // up and fire
  ASSERT_TRUE(core->set_input(1, state).has_value());
  // Kempston bits are active high: up is 0x08 and fire 0x10, together 0x18. Port 0x011D gives the
  // same because the address is only partly decoded.
  EXPECT_EQ(core->machine.read_port(0x001F, 0).value, 0x18);
  EXPECT_EQ(core->machine.read_port(0x011D, 0).value, 0x18);
  ASSERT_TRUE(core->set_option("joystick2", "sinclair1").has_value());
  state.buttons = 0x01;
  ASSERT_TRUE(core->set_input(2, state).has_value());
  // Sinclair 1 up is key 9, bit 1 of this half row. Pressed keys read as 0, so 0x1F becomes 0x1D.
  EXPECT_EQ(core->machine.read_port(0xEFFE, 0).value & 0x1F, 0x1D);
  // Host keys and the typing keys meet in one matrix: key 0 is Caps Shift.
  plena_input_state keys{};
  keys.keys[0] = 0x01;
  ASSERT_TRUE(core->set_input(0, keys).has_value());
  EXPECT_EQ(core->machine.read_port(0xFEFE, 0).value & 0x1F, 0x1E);
}

TEST(SpectrumInput, MouseMotionWraps) {
  test::SpectrumHost host;
  auto core = make_core("zx-spectrum-48k", host);
  ASSERT_NE(core, nullptr);
  ASSERT_TRUE(core->set_option("joystick1", "kempston_mouse").has_value());
  plena_input_state state{};
  state.x = 200;
  state.buttons = 0x10;
  ASSERT_TRUE(core->set_input(1, state).has_value());
  ASSERT_TRUE(core->set_input(1, state).has_value());
  // The motion is relative and the counter has 8 bits: 200 + 200 = 400, less 256 is 144. The
  // buttons read active low.
  EXPECT_EQ(core->machine.mouse_x, 144);
  EXPECT_EQ(core->machine.read_port(0xFADF, 0).value, 0xFD);
  EXPECT_EQ(core->machine.read_port(0xFBDF, 0).value, 144);
}

TEST(SpectrumInput, FastLoadingIsReportedOncePerChange) {
  test::SpectrumHost host;
  auto core = make_core("zx-spectrum-48k", host);
  ASSERT_NE(core, nullptr);
  core->run_frame();
  EXPECT_TRUE(host.fast_load.empty());
  core->machine.tape.playing = true;
  // Puts the next edge out of reach, so the tape stays in play through both frames and the second
  // one has no change to report.
  core->machine.tape.next_edge = UINT64_MAX;
  core->run_frame();
  core->run_frame();
  core->machine.tape.playing = false;
  core->run_frame();
  EXPECT_EQ(host.fast_load, (std::vector<std::uint8_t>{1, 0}));
}

}  // namespace
}  // namespace plena::cores::spectrum
