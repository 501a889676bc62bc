// Runs a machine headless through run_headless, as the command line's headless mode does,
// and prints wall time, process CPU time and frames per second. Wall time close to the
// CPU time means the emulation thread and the reader never sat idle waiting for each
// other. Usage: headless_bench [machine id] [frames]; the defaults are the test-pattern
// machine and 30000 frames. Machines other than the test pattern take their ROMs from
// the test data's roms folder and are skipped without it or without their core.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "config/file_config_store.hpp"
#include "data/embedded_data.hpp"
#include "sdk/plena_core.h"
#include "session/launcher.hpp"
#include "tools/headless_run.hpp"

namespace {

double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::filesystem::path testdata_roms() {
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  return std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "roms";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string machine = argc > 1 ? argv[1] : "test-pattern";
  const unsigned long long frames = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 30000ULL;
  if (frames == 0) {
    std::fprintf(stderr, "frames must be above 0\n");
    return 1;
  }
  const bool needs_roms = machine != "test-pattern";
  const std::filesystem::path roms = testdata_roms();
  if (needs_roms && !std::filesystem::is_directory(roms)) {
    std::printf("%s: skipped, no test data at %s\n", machine.c_str(), roms.string().c_str());
    return 0;
  }

  std::error_code ignored;
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("plenumbra-headless-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch, ignored);
  plena::UserFolders folders{needs_roms ? roms : scratch / "bios", scratch / "saves", scratch / "states",
                             scratch / "config", scratch / "screenshots"};
  std::vector<plena_core_entry_fn> built;
  for (const plena_core_entry_fn entry : plena_builtin_cores) {
    if (entry != nullptr) built.push_back(entry);
  }
  plena::Logger quiet;
  int code = 0;
  {
    // An empty config folder: the machine runs with its defaults.
    plena::Launcher launcher(folders, plena::load_embedded_data_files(), built.data(), built.size(), quiet,
                             std::make_unique<plena::config::FileConfigStore>(folders.config, quiet));
    const plena::MachineDefinition* definition = plena::find_definition(launcher.catalogue.definitions, machine);
    if (definition == nullptr) {
      std::fprintf(stderr, "%s: no such machine\n", machine.c_str());
      code = 1;
    } else if (!launcher.core_is_registered(*definition)) {
      std::printf("%s: skipped, its core is not in this build\n", machine.c_str());
    } else {
      plena::LaunchRequest request;
      request.machine = machine;
      auto setup = launcher.make_session_config(request);
      if (!setup) {
        std::fprintf(stderr, "%s: %s\n", machine.c_str(), setup.error().message.c_str());
        code = 1;
      } else {
        const double refresh_hz = definition->refresh_hz;
        const double cpu_start = process_cpu_seconds();
        const auto wall_start = std::chrono::steady_clock::now();
        const auto result = plena::cli::run_headless(std::move(setup->config), plena::cli::HeadlessRequest{frames, {}},
                                                     plena::cli::headless_timeout_ms);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        const double cpu = process_cpu_seconds() - cpu_start;
        if (!result) {
          std::fprintf(stderr, "%s: %s\n", machine.c_str(), result.error().message.c_str());
          code = 1;
        } else {
          const double fps = static_cast<double>(result->frames) / wall;
          std::printf("%s: %llu frames, wall %.3f s, cpu %.3f s (wall/cpu %.2f), %.0f frames/s", machine.c_str(),
                      static_cast<unsigned long long>(result->frames), wall, cpu, wall / cpu, fps);
          if (refresh_hz > 0.0) std::printf(", %.1fx real time", fps / refresh_hz);
          std::printf("; video %08x audio %08x\n", result->video_crc32, result->audio_crc32);
        }
      }
    }
  }
  std::filesystem::remove_all(scratch, ignored);
  return code;
}
