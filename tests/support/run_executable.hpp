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

}  // namespace plena::test
