// Boots a 48K, a 128K and a Pentagon (its Beta 128 holding a blank TR-DOS disk) on their
// real ROMs, then runs a stress loop in contended RAM (screen writes and OUTs to the ULA)
// for 3000 frames, the picture handed out every frame, and prints frames per second, the
// multiple of real time and the processor time. Then the headless road, the whole way the
// command line's headless mode goes: the 128K alone and the Pentagon with the same disk,
// which boots it into TR-DOS. Skipped (exit 0) without the shared test data.
//
//   spectrum_bench [frames]          all of it (3000 frames each)
//   spectrum_bench <frames> road     the headless road alone
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/headless_road.hpp"
#include "cores/spectrum/spectrum_family.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"
#include "media/trdos.hpp"
#include "session/core_host.hpp"
#include "tools/headless_run.hpp"

namespace {

using plena::bench::process_cpu_seconds;

struct Roms {
  std::map<std::string, std::vector<std::uint8_t>> images;

  static bool answer(void* user, std::uint32_t request, void* payload) {
    auto& self = *static_cast<Roms*>(user);
    if (request == PLENA_HOST_PIXEL_FORMAT) return true;
    if (request != PLENA_HOST_ROM) return false;
    auto& ask = *static_cast<plena_rom_request*>(payload);
    const auto found = self.images.find(ask.name);
    if (found == self.images.end()) return false;
    ask.data = found->second.data();
    ask.size = found->second.size();
    return true;
  }
};

// A machine of the catalogue with the ROM files it asks for by name, and whether a blank
// TR-DOS disk goes into its drive A.
struct BenchMachine {
  const char* id;
  std::vector<std::pair<const char*, const char*>> roms;  // the name the core asks for, the file
  bool disk = false;
};

// LD HL,0x4000; LD (HL),C; INC HL; LD A,C; OUT (0xFE),A; INC C; LD A,H; CP 0x58;
// JR NZ to the store; JR to the start.
const std::vector<std::uint8_t> stress_loop{0x21, 0x00, 0x40, 0x71, 0x23, 0x79, 0xD3, 0xFE,
                                            0x0C, 0x7C, 0xFE, 0x58, 0x20, 0xF5, 0x18, 0xF0};

constexpr const char* disk_name = "bench.trd";

// False when a file is absent.
bool read_roms(const BenchMachine& bench, const std::filesystem::path& folder, Roms& roms) {
  for (const auto& [name, file] : bench.roms) {
    std::ifstream in(folder / file, std::ios::binary);
    if (!in) {
      std::printf("%s: skipped, %s absent\n", bench.id, file);
      return false;
    }
    roms.images[name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  return true;
}

int run(const BenchMachine& bench, int frames, const std::filesystem::path& folder,
        const plena::LoadedDefinitions& catalogue) {
  Roms roms;
  if (!read_roms(bench, folder, roms)) return 0;
  const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, bench.id);
  auto made = plena::cores::spectrum::SpectrumFamily::create(bench.id, definition->document,
                                                             plena::sdk::HostLink{&Roms::answer, &roms});
  if (!made) {
    std::fprintf(stderr, "%s: %s\n", bench.id, made.error().message.c_str());
    return 1;
  }
  auto& core = **made;
  if (bench.disk) {
    const std::vector<std::uint8_t> disk = plena::media::new_trdos_disk();
    const plena::sdk::ContentView content{PLENA_MEDIA_DISK, disk_name, disk};
    auto image = core.read_disk("trd", content);
    if (!image) {
      std::fprintf(stderr, "%s: %s\n", bench.id, image.error().message.c_str());
      return 1;
    }
    core.insert_disk(0, std::move(*image), content, false);
  }
  for (int frame = 0; frame < 200; ++frame) core.run_frame();
  for (std::size_t i = 0; i < stress_loop.size(); ++i) {
    (void)core.poke(static_cast<std::uint32_t>(0x6000 + i), stress_loop[i]);
  }
  core.machine.cpu.pc = 0x6000;
  std::uint64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = process_cpu_seconds();
  for (int frame = 0; frame < frames; ++frame) {
    core.run_frame();
    const plena_video_frame picture = core.video();
    checksum += picture.pixels[frame % (picture.width * picture.height)];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_seconds = process_cpu_seconds() - cpu_start;
  // On a shared machine the processor time of this process is the fairer measure.
  const double refresh = definition->refresh_hz;
  const double per_second = frames / seconds;
  const double per_cpu_second = frames / cpu_seconds;
  std::printf(
      "%s%s: %d frames in %.3f s = %.0f frames/s = %.1fx real time; processor time %.3f s = %.1fx"
      " (checksum %llu)\n",
      bench.id, bench.disk ? " with a TR-DOS disk" : "", frames, seconds, per_second, per_second / refresh, cpu_seconds,
      per_cpu_second / refresh, static_cast<unsigned long long>(checksum));
  return 0;
}

// The machine through the session, its emulation thread and its video hand-over, as the
// command line's headless mode runs it; the disk is the content it starts with.
int run_road(const BenchMachine& bench, std::uint64_t frames, const std::filesystem::path& folder,
             const plena::LoadedDefinitions& catalogue) {
  Roms roms;
  if (!read_roms(bench, folder, roms)) return 0;
  const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, bench.id);
  std::vector<plena::CoreRecord> cores;
  if (definition == nullptr || !plena::register_core(cores, plena_core_entry_spectrum).has_value()) {
    std::printf("%s: the headless road refused the machine\n", bench.id);
    return 1;
  }
  plena::SessionConfig config;
  config.core = &cores[0];
  config.definition = definition;
  config.document = definition->document;
  for (auto& [name, bytes] : roms.images) {
    config.rom_images.push_back({name, 0, std::move(bytes)});
  }
  if (bench.disk) {
    config.initial_content = plena::Content{PLENA_MEDIA_DISK, disk_name, plena::media::new_trdos_disk(), {}};
  }
  const auto [result, seconds, cpu] = plena::bench::time_headless_road(std::move(config), frames);
  if (!result) {
    std::printf("%s: %s\n", bench.id, result.error().message.c_str());
    return 1;
  }
  const double refresh = definition->refresh_hz;
  std::printf(
      "%s%s headless road: %llu frames in %.3f s = %.1fx real time; processor time %.3f s = %.1fx"
      " (video %08x)\n",
      bench.id, bench.disk ? " with a TR-DOS disk" : "", static_cast<unsigned long long>(result->frames), seconds,
      static_cast<double>(result->frames) / seconds / refresh, cpu, static_cast<double>(result->frames) / cpu / refresh,
      result->video_crc32);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 3000;
  if (frames <= 0) {
    std::fprintf(stderr, "frames must be above 0\n");
    return 1;
  }
  const bool road_only = argc > 2 && std::strcmp(argv[2], "road") == 0;
  if (argc > 2 && !road_only) {
    std::fprintf(stderr, "unknown case %s\n", argv[2]);
    return 1;
  }
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  const std::filesystem::path folder = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "roms";
  const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  const BenchMachine spectrum48{"zx-spectrum-48k", {{"spectrum.rom", "spectrum.rom"}}};
  const BenchMachine spectrum128{"zx-spectrum-128k", {{"zx128_0.rom", "zx128_0.rom"}, {"zx128_1.rom", "zx128_1.rom"}}};
  // Its second ROM is the 128K's 48K BASIC.
  const BenchMachine pentagon{
      "pentagon-128k",
      {{"128p-0.rom", "128p-0.rom"}, {"128p-1.rom", "zx128_1.rom"}, {"trd503.rom", "trd503.rom"}},
      true};
  int status = 0;
  if (!road_only) {
    for (const BenchMachine* bench : {&spectrum48, &spectrum128, &pentagon}) {
      status |= run(*bench, frames, folder, catalogue);
    }
  }
  for (const BenchMachine* bench : {&spectrum128, &pentagon}) {
    status |= run_road(*bench, static_cast<std::uint64_t>(frames), folder, catalogue);
  }
  return status;
}
