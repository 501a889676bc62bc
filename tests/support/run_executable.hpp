#pragma once
#include <string>
#include <vector>

namespace plena::test {

struct ExecutableOutcome {
  int code = -1;  // -1 when the program did not end normally
  std::string out;
  std::string err;
};

// Runs a program the way a shell does and waits for it; its standard output goes to
// `stdout_path` when given (then `out` stays empty), else it is collected.
ExecutableOutcome run_executable(const std::string& path, const std::vector<std::string>& args,
                                 const std::string& stdout_path = {});

// Starts a program without waiting for it, in the test's environment: its standard output
// goes nowhere and its standard error into the file `err_path`. Its process id, or -1.
int spawn_executable(const std::string& path, const std::vector<std::string>& args, const std::string& err_path);

}  // namespace plena::test
