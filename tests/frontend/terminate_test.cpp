// A terminate request (what `timeout` or a service manager sends) ends the program in its
// window the way closing the window does, also while a question box is open. The program
// is run as a user runs it; on an X server the box is the real one, which runs in a
// process of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "media/dsk.hpp"
#include "support/run_executable.hpp"
#include "support/temp_dir.hpp"
#include "support/testdata.hpp"

namespace {

namespace fs = std::filesystem;

bool on_x_server() {
  const char* driver = std::getenv("SDL_VIDEO_DRIVER");
  return driver && std::string_view(driver) == "x11" && std::getenv("DISPLAY");
}

// The program started without waiting, its standard error in a file.
pid_t spawn_plenumbra(const std::vector<std::string>& args, const fs::path& err_path) {
  return plena::test::spawn_executable(PLENUMBRA_EXE, args, err_path.string());
}

// The processes the program's main thread started: on X11, SDL's question box.
std::vector<pid_t> box_processes(pid_t pid) {
  std::vector<pid_t> found;
  const std::string text = plena::test::read_text(fs::path(fmt::format("/proc/{}/task/{}/children", pid, pid)));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    if (end == std::string::npos) break;
    found.push_back(static_cast<pid_t>(std::stol(text.substr(at, end - at))));
    at = end + 1;
  }
  return found;
}

// Waits, within a bound generous enough for a loaded machine, until `done` holds or the
// program has ended; its wait status when it ended.
std::optional<int> wait_while_running(pid_t pid, const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    if (done()) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

// "zx-spectrum-48k disco.dsk" with a CPC disk: the 48K refuses it and the window asks
// whether to switch to the CPC 6128. Without an X server no box can be shown, and the
// request comes while the machine runs instead.
TEST(TerminateRequest, EndsTheRunAsAWindowCloseDoesAlsoBehindAQuestionBox) {
  // The program takes the drivers of the test's environment: an X server run names its own.
  setenv("SDL_VIDEO_DRIVER", "offscreen", 0);
  setenv("SDL_AUDIO_DRIVER", "dummy", 0);
  plena::test::TempDir root;
  fs::create_directories(root / "bios");
  for (const char* name : {"spectrum.rom", "cpc6128.rom", "cpcados.rom"}) {
    const auto file = plena::test::testdata_file(fs::path("roms") / name);
    if (!file) PLENA_SKIP_ABSENT() << "test data absent: roms/" << name;
    fs::copy_file(*file, root / "bios" / name);
  }
  const auto disk = plena::media::new_formatted_disk({1, 40, 9, 0xC1, 2, 0x52, 0xE5, {}});
  ASSERT_TRUE(disk.has_value());
  const fs::path file = root.write("disco.dsk", std::vector<unsigned char>(disk->begin(), disk->end()));
  const fs::path err = root / "err.txt";
  const bool box = on_x_server();

  const pid_t pid = spawn_plenumbra({"zx-spectrum-48k", file.string(), "-datadir", root.path().string()}, err);
  ASSERT_GT(pid, 0);
  // The box follows the 48K's refusal, which the log shows first; SDL may start short-lived
  // processes of its own before, so the box is the child seen twice in a row after it.
  std::vector<pid_t> shown;
  const auto early = wait_while_running(pid, [&] {
    if (!box) return plena::test::read_text(err).find("audio: ") != std::string::npos;
    if (plena::test::read_text(err).find("necesitan otra maquina") == std::string::npos) return false;
    std::vector<pid_t> now = box_processes(pid);
    const bool steady = !now.empty() && now == shown;
    shown = std::move(now);
    return steady;
  });
  ASSERT_FALSE(early.has_value()) << "ended before the request: " << plena::test::read_text(err);
  ASSERT_TRUE(!box || !shown.empty()) << "no box appeared: " << plena::test::read_text(err);

  kill(pid, SIGTERM);
  auto ended = wait_while_running(pid, [] { return false; });
  if (!ended) {
    for (const pid_t child : box_processes(pid)) kill(child, SIGKILL);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    FAIL() << "still running a minute after the request: " << plena::test::read_text(err);
  }
  ASSERT_TRUE(WIFEXITED(*ended)) << "ended by signal " << (WIFSIGNALED(*ended) ? WTERMSIG(*ended) : 0);
  EXPECT_EQ(WEXITSTATUS(*ended), 0) << plena::test::read_text(err);
  for (const pid_t child : shown) {
    EXPECT_NE(kill(child, 0), 0) << "the box's process " << child << " outlived the program";
  }
}

}  // namespace
