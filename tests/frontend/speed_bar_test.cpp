// The status bar's speed around a stall of either thread: the window's (held inside its pass,
// after it took a picture and before it was shown) and the emulation's (stopped where it is,
// as a debugger stops a thread). Whatever the bar shows is the share of the frames the
// machine really ran over a second just before, and 0% once nothing has run for a second.
// On the 48K's real ROM with the sound device pacing it; skipped without it.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "frontend/window_app_fixture.hpp"
#include "support/fake_chrome.hpp"
#include "support/testdata.hpp"
#include "ui/status_texts.hpp"

namespace plena::frontend {
namespace {

using Clock = std::chrono::steady_clock;

// A thread stopped by the signal waits in its handler until let go.
std::atomic<bool> thread_held{false};

extern "C" void wait_while_held(int) {
  const timespec nap{0, 1'000'000};
  while (thread_held.load()) nanosleep(&nap, nullptr);
}

// The ids of this process's threads.
std::set<pid_t> thread_ids() {
  std::set<pid_t> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
  }
  return ids;
}

std::string thread_name(pid_t id) {
  std::ifstream in(fmt::format("/proc/self/task/{}/comm", id));
  std::string name;
  std::getline(in, name);
  return name;
}

// Whether the thread takes the signal that holds it (SDL's own threads block every signal).
bool takes_hold_signal(pid_t id) {
  std::ifstream in(fmt::format("/proc/self/task/{}/status", id));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("SigBlk:")) return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (SIGUSR2 - 1))) == 0;
  }
  return false;
}

// What one pass showed: when its picture was taken, the number of that picture (the frames
// the machine had run by then), and the bar's speed part.
struct Shown {
  Clock::time_point at;
  std::uint64_t frame = 0;
  std::string speed;
};

class SpeedBar : public WindowAppTest {
 protected:
  void SetUp() override {
    if (!test::copy_testdata_roms(root / "bios", {"spectrum.rom"}))
      PLENA_SKIP_ABSENT() << "test data absent: spectrum.rom";
    struct sigaction action {};
    action.sa_handler = wait_while_held;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &old_action), 0);
    hooks.chrome_factory = [this](std::string_view, std::string_view, Logger&) {
      auto made = std::make_unique<test::FakeChrome>(log);
      made->on_refresh = [this] { refreshed(); };
      return made;
    };
    ASSERT_TRUE(SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD));
    // The window and its drawing threads first, with a machine of no interest.
    ASSERT_TRUE(app.start_machine(setup(), false).has_value());
    for (int pass = 0; pass < 5; ++pass) app.run_pass();
    const std::set<pid_t> before = thread_ids();
    SessionSetup made = setup("zx-spectrum-48k");
    hz = made.config.definition->refresh_hz;
    ASSERT_TRUE(app.start_machine(std::move(made), false).has_value());
    ASSERT_TRUE(inside(app).audio_output().stream_open);
    // The new machine's emulation thread is the one new thread without a name of its own
    // that takes signals (SDL names or masks its own).
    const std::string own_name = thread_name(static_cast<pid_t>(syscall(SYS_gettid)));
    for (const pid_t id : thread_ids()) {
      if (!before.contains(id) && thread_name(id) == own_name && takes_hold_signal(id)) emulation_threads.push_back(id);
    }
    ASSERT_EQ(emulation_threads.size(), 1u);
  }
  void TearDown() override {
    thread_held = false;
    sigaction(SIGUSR2, &old_action, nullptr);
  }

  void refreshed() {
    if (!app.running_session() || !log->last_model) return;
    const UiModel& model = *log->last_model;
    seen.push_back({Clock::now(), app.running_session()->frame_buffers.front_frame().frame,
                    format_fast_loading(model.speed, model.fast_loading, model.speed_share)});
    if (window_hold_s > 0) {
      // Held after the pass took its picture, before it is shown and counted.
      std::this_thread::sleep_for(std::chrono::duration<double>(std::exchange(window_hold_s, 0.0)));
    }
  }

  void passes_for(double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end && !app.run_error()) app.run_pass();
  }

  void hold_emulation_for(double seconds) {
    thread_held = true;
    ASSERT_EQ(syscall(SYS_tgkill, getpid(), emulation_threads.front(), SIGUSR2), 0);
    passes_for(seconds);
    thread_held = false;
  }

  // Each speed shown from `from` on is the share of frames really run over a second ending
  // at most 1.3 s before it was shown (a second plus the longest gap between two passes
  // within it), within a tenth; "100%" within 0.15 of it.
  void expect_true_figures(std::size_t from, const std::string& what) {
    for (std::size_t k = from; k < seen.size(); ++k) {
      const std::string& text = seen[k].speed;
      ASSERT_TRUE(text.ends_with('%')) << what << ": " << text;
      const double figure = std::stod(text.substr(0, text.size() - 1)) / 100.0;
      const double tolerance = text == "100%" ? 0.15 : 0.1;
      bool found = false;
      std::optional<double> nearest;
      for (std::size_t j = k; j > 0 && !found; --j) {
        if (seconds(seen[j].at, seen[k].at) > 1.3) break;
        double longest_gap = 0;
        for (std::size_t i = j; i-- > 0;) {
          longest_gap = std::max(longest_gap, seconds(seen[i].at, seen[i + 1].at));
          const double span = seconds(seen[i].at, seen[j].at);
          if (span < 0.9) continue;
          if (span > 1.3 + longest_gap) break;
          const double share = static_cast<double>(seen[j].frame - seen[i].frame) / (hz * span);
          if (!nearest || std::abs(share - figure) < std::abs(*nearest - figure)) nearest = share;
          if (std::abs(share - figure) <= tolerance) {
            found = true;
            break;
          }
        }
      }
      if (found) continue;
      ADD_FAILURE() << what << ": the bar showed " << text << " " << seconds(seen[from].at, seen[k].at)
                    << " s after the hold began, where the machine ran "
                    << (nearest ? fmt::format("{:.0f}%", *nearest * 100) : std::string("nothing measured"));
      return;  // one failure tells it
    }
  }

  static double seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
  }

  std::shared_ptr<test::FakeChromeLog> log = std::make_shared<test::FakeChromeLog>();
  WindowApp app{launcher, std::nullopt, WindowOptions{"Plenumbra", {}, {}, false, "0.1.0", {}, false}, logger,
                hooks.window_hooks()};
  struct sigaction old_action {};
  std::vector<pid_t> emulation_threads;
  std::vector<Shown> seen;
  double hz = 0;
  double window_hold_s = 0;
};

TEST_F(SpeedBar, ShowsTheFramesRunAroundAHeldWindow) {
  passes_for(2.0);
  for (const double hold : {1.0, 5.0}) {
    const std::size_t from = seen.size();
    window_hold_s = hold;
    passes_for(hold + 3.0);  // the first pass is held
    ASSERT_GT(seen.size(), from + 2);
    // The machine ran at its pace while the window was held.
    const double ran = static_cast<double>(seen[from + 1].frame - seen[from].frame) / hz;
    EXPECT_GT(ran, hold * 0.5) << hold;
    expect_true_figures(from, fmt::format("the window held {} s", hold));
  }
}

TEST_F(SpeedBar, ShowsTheFramesRunAroundAHeldEmulation) {
  passes_for(2.0);
  for (const double hold : {1.0, 5.0}) {
    const std::size_t from = seen.size();
    hold_emulation_for(hold);
    const std::size_t after = seen.size();
    passes_for(3.0);
    ASSERT_GT(after, from + 2);
    EXPECT_LE(seen[after - 1].frame - seen[from].frame, 2u) << "the machine ran while held " << hold << " s";
    expect_true_figures(from, fmt::format("the emulation held {} s", hold));
    if (hold >= 5.0) {
      bool nothing_shown = false;
      for (std::size_t k = from; k < after; ++k) nothing_shown = nothing_shown || seen[k].speed == "0%";
      EXPECT_TRUE(nothing_shown) << "a machine that ran nothing for seconds was never shown at 0%";
    }
  }
}

}  // namespace
}  // namespace plena::frontend
