/*
 * Starts other programs for the tests in two ways. run_executable forks, sends the child's output
 * into files, waits for it and reads the files back; spawn_executable returns a process id at once
 * and leaves the waiting to its caller. Both hand on the environment of the test process, so what
 * OffscreenWindowEnvironment sets reaches the programs started while it lives.
 */
#include "support/run_executable.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "support/temp_dir.hpp"

extern char** environ;

namespace plena::test {

ExecutableOutcome run_executable(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& stdout_path) {
  return run_executable(path, args, ExecutableSetup{stdout_path});
}

ExecutableOutcome run_executable(const std::string& path, const std::vector<std::string>& args,
                                 const ExecutableSetup& setup) {
  TempDir dir;
  const bool collect = setup.stdout_path.empty() && !setup.stdout_closed;
  const std::string out_path = collect ? (dir / "out").string() : setup.stdout_path;
  const std::string err_path = (dir / "err").string();
  std::vector<std::string> copies{path};
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `copies`, which must therefore stay unchanged until
  // execv has run. The program's path comes first, as its argv[0].
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, 2) < 0) _exit(127);
    if (setup.stdout_closed) {
      // Closed only after standard error has its file: open hands out the lowest free descriptor,
      // so with 1 closed earlier that file would have landed on it and stayed open as a standard
      // output.
      close(1);
    } else {
      const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || dup2(out, 1) < 0) _exit(127);
    }
    // Resource limits and ignored signals both survive execv, so setting them in the child binds
    // the started program and leaves the test process as it was.
    if (setup.max_file_bytes != 0) {
      // A write past the limit then fails with EFBIG instead of ending the program.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{setup.max_file_bytes, setup.max_file_bytes};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. 127 is also what a shell reports for a command it cannot
    // find, and _exit skips the exit handlers and stream buffers copied from the test process.
    _exit(127);
  }
  ExecutableOutcome outcome;
  int status = 0;
  // A program that exits with 3 gives 3; one ended by a signal keeps the default -1, as does a
  // failed fork or wait.
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
  if (collect) outcome.out = read_text(dir / "out");
  outcome.err = read_text(dir / "err");
  return outcome;
}

int spawn_executable(const std::string& path, const std::vector<std::string>& args, const std::string& err_path) {
  std::vector<std::string> all{path};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  // The path is taken as it stands, with no search along PATH. Failure comes back as the return
  // value, and `pid` is then set again because its content is not to be relied on.
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

namespace {

constexpr std::pair<const char*, const char*> offscreen_environment[] = {{"SDL_VIDEO_DRIVER", "offscreen"},
                                                                         {"SDL_AUDIO_DRIVER", "dummy"},
                                                                         {"SDL_RENDER_DRIVER", "software"},
                                                                         {"ASAN_OPTIONS", "detect_leaks=0"}};

}  // namespace

OffscreenWindowEnvironment::OffscreenWindowEnvironment() {
  // The last argument makes setenv replace a value that is already there.
  for (const auto& [name, value] : offscreen_environment) setenv(name, value, 1);
}

OffscreenWindowEnvironment::~OffscreenWindowEnvironment() {
  for (const auto& [name, value] : offscreen_environment) unsetenv(name);
}

// With 60 frames and the output "final", the list gains -headless -frames 60 -output <root>/final
// -datadir <root>, after the caller's own arguments.
std::vector<std::string> headless_run_arguments(std::vector<std::string> arguments, int frames,
                                                const std::filesystem::path& root, const std::string& output) {
  for (std::string argument :
       {std::string("-headless"), std::string("-frames"), std::to_string(frames), std::string("-output"),
        (root / output).string(), std::string("-datadir"), root.string()}) {
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

}  // namespace plena::test
