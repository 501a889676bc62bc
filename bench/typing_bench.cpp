// What typing costs: one machine of each family boots to its prompt through its core, then
// runs the same frames idle or with a text typed, long enough that keys still wait at the
// end. The frames measured run in measured_frames() alone, so that callgrind counts them
// apart from the start-up:
//
//   valgrind --tool=callgrind --toggle-collect='*measured_frames*' typing_bench <machine> idle
//   valgrind --tool=callgrind --toggle-collect='*measured_frames*' typing_bench <machine> typing
//
// typing_cost.sh does both for every family and holds typing to under 2% over idle. Alone,
// the bench prints the time the frames took. The Spectrum, ZX81, Ace and CPC run on the
// shared test data's ROMs, the MSX on C-BIOS (Debian's cbios package); a machine whose ROMs
// are missing is skipped (exit 0).
//
//   typing_bench <machine> <idle|typing> [frames]   500 frames after 400 of start-up
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cores/msx/cbios_machines.hpp"
#include "sdk/plena_core.h"
#include "support/core_host.hpp"
#include "support/shipped_definition.hpp"

extern "C" const plena_core_api* plena_core_entry_spectrum(void);
extern "C" const plena_core_api* plena_core_entry_zx81_ace(void);
extern "C" const plena_core_api* plena_core_entry_cpc(void);
extern "C" const plena_core_api* plena_core_entry_msx(void);

namespace {

// Each machine runs a loop in its own language that reads no key, so typed keys wait and
// the machine does the same work idle or typing.
struct Family {
  const char* machine;
  const plena_core_api* (*entry)();
  const char* loop;
};

constexpr Family families[] = {
    // Keywords as the 48K's keys give them: G is GO TO after a line number, R is RUN.
    {"zx-spectrum-48k", plena_core_entry_spectrum, "10g10\nr\n"},
    {"zx81", plena_core_entry_zx81_ace, "10 GOTO 10\nRUN\n"},
    {"jupiter-ace", plena_core_entry_zx81_ace, ": L BEGIN 0 UNTIL ;\nL\n"},
    {"cpc-6128", plena_core_entry_cpc, "10 GOTO 10\nRUN\n"},
    // C-BIOS has no BASIC: its own screen waits without reading the keys.
    {"msx-vg8020", plena_core_entry_msx, nullptr},
};

constexpr int start_up_frames = 400;

// Letters only: no key that breaks into a program or that an editor acts on.
std::string typed_text() {
  std::string text;
  while (text.size() < 600) text += "thequickbrownfoxjumpsoverthelazydog";
  return text;
}

// False when a ROM the machine needs is missing.
bool add_roms(plena::test::RecordingHost& host, const nlohmann::json& definition, bool msx) {
  if (msx) return plena::cores::msx::test::add_cbios_stand_ins(host, definition);
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  const std::filesystem::path folder = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "roms";
  bool any = false;
  for (const auto& entry : definition["bios"]) any |= host.add_rom_file(folder / entry["name"].get<std::string>());
  return any;
}

[[gnu::noinline]] void measured_frames(const plena_core_api& api, plena_instance* instance, int frames) {
  for (int i = 0; i < frames; ++i) api.run_frame(instance);
}

}  // namespace

int main(int argc, char** argv) {
  const Family* family = nullptr;
  for (const Family& candidate : families) {
    if (argc > 1 && std::strcmp(argv[1], candidate.machine) == 0) family = &candidate;
  }
  const bool typing = argc > 2 && std::strcmp(argv[2], "typing") == 0;
  if (family == nullptr || argc < 3 || (!typing && std::strcmp(argv[2], "idle") != 0)) {
    std::fprintf(stderr, "usage: typing_bench <machine> <idle|typing> [frames]; machines:");
    for (const Family& candidate : families) std::fprintf(stderr, " %s", candidate.machine);
    std::fprintf(stderr, "\n");
    return 1;
  }
  const int frames = argc > 3 ? std::atoi(argv[3]) : 500;
  const nlohmann::json& definition = plena::test::shipped_definition(family->machine);
  plena::test::RecordingHost host;
  if (!add_roms(host, definition, std::strncmp(family->machine, "msx", 3) == 0)) {
    std::printf("%s: skipped, its ROMs are missing\n", family->machine);
    return 0;
  }
  plena::test::CoreInstance instance(*family->entry(), family->machine, host, definition);
  if (instance.status() != PLENA_STATUS_OK) {
    std::fprintf(stderr, "%s: %s\n", family->machine, instance.error().c_str());
    return 1;
  }
  instance.run_frames(start_up_frames);
  const plena_core_api& api = instance.api();
  if (family->loop != nullptr && api.type_text(instance.get(), family->loop) != PLENA_STATUS_OK) {
    std::fprintf(stderr, "%s: %s\n", family->machine, instance.error().c_str());
    return 1;
  }
  for (int i = 0; i < 2000 && instance.text(api.typing_status).find("\"running\"") != std::string::npos; ++i) {
    api.run_frame(instance.get());
  }
  instance.run_frames(50);
  if (typing && api.type_text(instance.get(), typed_text().c_str()) != PLENA_STATUS_OK) {
    std::fprintf(stderr, "%s: %s\n", family->machine, instance.error().c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  measured_frames(api, instance.get(), frames);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s %s: %d frames in %.3f s; typing: %s; registers: %s\n", family->machine, typing ? "typing" : "idle",
              frames, seconds, instance.text(api.typing_status).c_str(), instance.text(api.registers).c_str());
  return 0;
}
