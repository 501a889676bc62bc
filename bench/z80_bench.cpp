// Runs zexall (or the CP/M program named on the command line) on the sandbox bus and prints
// the emulated clock rate: T-states per second of wall time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "cpu/cpm_harness.hpp"

int main(int argc, char** argv) {
  std::filesystem::path program_path;
  if (argc > 1) {
    program_path = argv[1];
  } else {
    const char* env = std::getenv("PLENUMBRA_TESTDATA");
    program_path = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "z80" / "zexall.com";
  }
  const auto program = plena::test::read_program(program_path);
  if (program.empty()) {
    std::fprintf(stderr, "cannot read %s\n", program_path.string().c_str());
    return 1;
  }
  // Optional: "-q" to keep the program's text quiet, then a T-state limit for a shorter run.
  const bool quiet = argc > 2 && std::string(argv[2]) == "-q";
  const unsigned long long limit = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200'000'000'000ULL;
  const auto start = std::chrono::steady_clock::now();
  const auto run = plena::test::run_cpm(program, limit, [quiet](const std::string& text) {
    if (!quiet) {
      std::fputs(text.c_str(), stdout);
      std::fflush(stdout);
    }
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool errors = run.output.find("ERROR") != std::string::npos;
  std::printf("\n%s: %llu T-states in %.2f s wall = %.1f MHz emulated%s\n", program_path.filename().string().c_str(),
              static_cast<unsigned long long>(run.tstates), seconds, static_cast<double>(run.tstates) / seconds / 1e6,
              run.finished ? (errors ? " (FAILED)" : "") : " (stopped at the limit)");
  return (run.finished || argc > 3) && !errors ? 0 : 1;
}
