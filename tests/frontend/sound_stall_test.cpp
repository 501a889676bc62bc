// A sound reader that stops for a while (a busy host, an audio server restarting, a device
// changing) must never let the window's machine run free: while it is stopped the machine
// goes on at its own rate, and within a second of its return the reader paces it again.
// Each family runs in the window on its real ROMs (C-BIOS for the MSX), its rate measured
// over the frames it really ran; skipped without them.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cores/msx/cbios_machines.hpp"
#include "frontend/window_app_fixture.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

using Clock = std::chrono::steady_clock;

struct Family {
  const char* name;
  const char* machine;
  std::vector<const char*> roms;  // from the test data; none for the MSX, which runs on C-BIOS
};

const Family families[] = {
    {"zx48", "zx-spectrum-48k", {"spectrum.rom"}},
    {"zx81", "zx81", {"zx81b.rom"}},
    {"cpc", "cpc-464", {"cpc464.rom"}},
    {"msx", "msx-vg8020", {}},
    {"msx60", "msx-cf3000", {}},  // at 60 Hz: every figure is the machine's own rate
};

// Who reads the sound: the device's stream, or with no device the window's own drain,
// which reads on the window's passes and so stops with them.
enum class Reader { device, no_device };

struct Case {
  Family family;
  Reader reader;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.family.machine << (c.reader == Reader::device ? " with a device" : " without a device");
}

// After its reader comes back, the machine has this long to find its pace again before the
// measure starts, and the measure lasts this long.
constexpr double settle_s = 1.0;
constexpr double measure_s = 2.0;

class SoundStall : public WindowAppTest, public testing::WithParamInterface<Case> {
 protected:
  // The frame the window shows.
  std::uint64_t shown_frame() const { return app.running_session()->frame_buffers.front_frame().frame; }

  // The window's passes for `seconds`.
  void passes_for(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && !app.run_error()) app.run_pass();
  }

  // The frames a second the machine ran over `seconds` of the window's passes.
  double measured_rate(double seconds) {
    app.run_pass();
    const std::uint64_t first = shown_frame();
    const auto start = Clock::now();
    passes_for(seconds);
    app.run_pass();
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return static_cast<double>(shown_frame() - first) / elapsed.count();
  }

  // Stops the reader for `seconds`: the device's audio thread is held at the stream's lock
  // while the window goes on with its passes; the drain stops with the passes themselves.
  // Returns the frames the machine ran meanwhile.
  std::uint64_t stall_reader(double seconds) {
    app.run_pass();
    const std::uint64_t before = shown_frame();
    if (GetParam().reader == Reader::device) {
      SDL_AudioStream* stream = inside(app).audio_output().stream;
      SDL_LockAudioStream(stream);
      passes_for(seconds);
      SDL_UnlockAudioStream(stream);
    } else {
      SDL_Delay(static_cast<Uint32>(seconds * 1000));
    }
    app.run_pass();
    return shown_frame() - before;
  }

  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

TEST_P(SoundStall, TheMachineKeepsItsOwnRateThroughAStalledSoundReader) {
  const Family& family = GetParam().family;
  if (family.roms.empty()) {
    if (!cores::msx::test::write_cbios_stand_ins(root / "bios", test::shipped_definition(family.machine)))
      PLENA_SKIP_ABSENT() << "cbios is not installed";
  } else if (!test::copy_testdata_roms(root / "bios", family.roms)) {
    PLENA_SKIP_ABSENT() << "test data absent: " << family.roms.front();
  }
  const bool device = GetParam().reader == Reader::device;
  // Without the audio subsystem no device opens, and the window drains the sound itself.
  ASSERT_TRUE(SDL_Init((device ? SDL_INIT_AUDIO : 0) | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  SessionSetup made = setup(family.machine);
  const double hz = made.config.definition->refresh_hz;
  ASSERT_TRUE(app.start_machine(std::move(made), false).has_value());
  ASSERT_EQ(inside(app).audio_output().stream_open, device);
  ASSERT_EQ(inside(app).audio_output().drain.active, !device);
  passes_for(settle_s);

  // The device's stalls span the lengths that once let the machine run free for good
  // (0.7 s and up) and one it always survived; the drain's, one long enough to overrun.
  const std::vector<double> stalls = device ? std::vector<double>{0.5, 1, 2, 5} : std::vector<double>{2};
  for (const double stall : stalls) {
    // The last two stalls come with the sound muted, as a person might have it.
    if (device && stall >= 2) change_preferences(app, [](config::UiPreferences& p) { p.muted = true; });
    const std::uint64_t during = stall_reader(stall);
    // While the reader is stopped the machine waits for room, then goes on at its own rate.
    EXPECT_LE(static_cast<double>(during), hz * stall * 1.1 + 5)
        << family.machine << ": " << during << " frames ran during a stall of " << stall << " s";
    passes_for(settle_s);
    const double rate = measured_rate(measure_s);
    // A machine running free makes hundreds or thousands of frames a second; a busy host may
    // make it slower than its rate, never faster.
    EXPECT_LE(rate, hz * 1.1) << family.machine << " after a stall of " << stall << " s";
    EXPECT_GE(rate, hz * 0.5) << family.machine << " after a stall of " << stall << " s";
    const int stall_ms = static_cast<int>(stall * 1000);
    RecordProperty(fmt::format("frames_during_{}ms", stall_ms), static_cast<int>(during));
    RecordProperty(fmt::format("rate_after_{}ms", stall_ms), fmt::format("{:.2f}", rate));
  }
}

// Every family with the device; the 60 Hz machine, whose rate is what it adds, without one.
std::vector<Case> stall_cases() {
  std::vector<Case> cases;
  for (const Family& family : families) {
    if (std::string_view(family.name) != "msx60") cases.push_back({family, Reader::device});
    cases.push_back({family, Reader::no_device});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, SoundStall, testing::ValuesIn(stall_cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.family.name) +
                                  (info.param.reader == Reader::device ? "_device" : "_no_device");
                         });

}  // namespace
}  // namespace plena::frontend
