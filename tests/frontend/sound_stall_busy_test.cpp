// A stalled sound reader on a host busy with loops on the core where the machine's and the
// sound's threads run: every short wait of the machine's for room in the sound ring lasts
// longer there, and still the machine goes on by the clock within a second of time. The
// window's own thread, which counts the frames, runs free of them. On the 48K's real ROM;
// skipped without it.
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "support/testdata.hpp"

namespace plena::frontend {
namespace {

using Clock = std::chrono::steady_clock;

// Loops that keep one core busy while they live.
class BusyLoops {
 public:
  BusyLoops(int count, const cpu_set_t& core) {
    for (int i = 0; i < count; ++i) {
      loops_.emplace_back([this] {
        while (!stop_.load(std::memory_order_relaxed)) {
        }
      });
      pthread_setaffinity_np(loops_.back().native_handle(), sizeof(core), &core);
    }
  }
  ~BusyLoops() {
    stop_ = true;
    for (std::thread& loop : loops_) loop.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

class SoundStallOnABusyHost : public WindowAppTest {
 protected:
  void SetUp() override {
    if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
      PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
    // The threads the window's thread starts take the core it is on while it starts them.
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(all_cores), &all_cores), 0);
    CPU_ZERO(&core);
    CPU_SET(sched_getcpu(), &core);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(core), &core), 0);
  }
  void TearDown() override { pthread_setaffinity_np(pthread_self(), sizeof(all_cores), &all_cores); }

  std::uint64_t shown_frame() const { return app.running_session()->frame_buffers.front_frame().frame; }

  // The frame shown after the window's passes for `seconds`.
  std::uint64_t frame_after(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && !app.run_error()) app.run_pass();
    return shown_frame();
  }

  cpu_set_t all_cores{};
  cpu_set_t core{};
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
};

TEST_F(SoundStallOnABusyHost, TheMachineRunsAgainWithinASecondOfAStall) {
  ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
  ASSERT_TRUE(app.start_machine(setup("zx-spectrum-48k"), false).has_value());
  ASSERT_TRUE(inside(app).audio_output().stream_open);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof(all_cores), &all_cores), 0);
  const BusyLoops loops(24, core);
  frame_after(1.0);
  // The device's audio thread is held at the stream's lock for two seconds.
  SDL_AudioStream* stream = inside(app).audio_output().stream;
  SDL_LockAudioStream(stream);
  const std::uint64_t start = frame_after(0.0);
  const std::uint64_t first_second = frame_after(1.0);
  const std::uint64_t second_second = frame_after(1.0);
  SDL_UnlockAudioStream(stream);
  // Half a second of waiting for room, then the clock's pace: the second second of the stall
  // has frames, however few a busy core lets run.
  EXPECT_GE(second_second - first_second, 10u) << "frames in the stall's first second: " << first_second - start
                                               << ", in its second: " << second_second - first_second;
  RecordProperty("frames_first_second", static_cast<int>(first_second - start));
  RecordProperty("frames_second_second", static_cast<int>(second_second - first_second));
}

}  // namespace
}  // namespace plena::frontend
