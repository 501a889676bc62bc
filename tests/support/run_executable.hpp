#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plena::test {

struct ExecutableOutcome {
  int code = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// How the program is started, beyond its arguments.
struct ExecutableSetup {
  std::string stdout_path;           // its standard output goes there; empty: collected into `out`
  bool stdout_closed = false;        // it starts with no standard output at all
  std::uint64_t max_file_bytes = 0;  // writes that would make a file larger fail; 0: no limit
};

// Runs a program the way a shell does and waits for it; its standard output goes to
// `stdout_path` when given (then `out` stays empty), else it is collected.
ExecutableOutcome run_executable(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& stdout_path = {});
ExecutableOutcome run_executable(const std::string& path, const std::vector<std::string>& args,
                                 const ExecutableSetup& setup);

// `arguments` followed by the options of a headless run of `frames` frames on the data root
// `root`, its capture written there under the name `output` (.bmp and .json).
std::vector<std::string> headless_run_arguments(std::vector<std::string> arguments, int frames,
                                                const std::filesystem::path& root, const std::string& output);

// Starts a program without waiting for it, in the test's environment: its standard output
// goes nowhere and its standard error into the file `err_path`. Its process id, or -1.
int spawn_executable(const std::string& path, const std::vector<std::string>& args, const std::string& err_path);

// While it lives, programs started from here open their window off screen, with no sound
// device and a software renderer. SDL's own allocations live until exit, which a sanitizer
// build would report: leak reports are turned off for them.
class OffscreenWindowEnvironment {
 public:
  OffscreenWindowEnvironment();
  ~OffscreenWindowEnvironment();
  OffscreenWindowEnvironment(const OffscreenWindowEnvironment&) = delete;
  OffscreenWindowEnvironment& operator=(const OffscreenWindowEnvironment&) = delete;
};

}  // namespace plena::test
