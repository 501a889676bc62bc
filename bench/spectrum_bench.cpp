// Boots a 48K and a 128K on their real ROMs, then runs a stress loop in contended RAM
// (screen writes and OUTs to the ULA) for 3000 frames, the picture handed out every
// frame, and prints frames per second and the multiple of real time (50.08 frames/s).
// Skipped (exit 0) without the shared test data.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cores/spectrum/spectrum_family.hpp"
#include "data/embedded_data.hpp"
#include "defs/definition_catalogue.hpp"

namespace {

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

// LD HL,0x4000; LD (HL),C; INC HL; LD A,C; OUT (0xFE),A; INC C; LD A,H; CP 0x58;
// JR NZ to the store; JR to the start.
const std::vector<std::uint8_t> stress_loop{0x21, 0x00, 0x40, 0x71, 0x23, 0x79, 0xD3, 0xFE,
                                            0x0C, 0x7C, 0xFE, 0x58, 0x20, 0xF5, 0x18, 0xF0};

int run(const char* id, const std::vector<const char*>& rom_names, const std::filesystem::path& folder,
        const plena::LoadedDefinitions& catalogue) {
  Roms roms;
  for (const char* name : rom_names) {
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) {
      std::printf("%s: skipped, %s absent\n", id, name);
      return 0;
    }
    roms.images[name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  const plena::MachineDefinition* definition = plena::find_definition(catalogue.definitions, id);
  auto made = plena::cores::spectrum::SpectrumFamily::create(id, definition->document,
                                                             plena::sdk::HostLink{&Roms::answer, &roms});
  if (!made) {
    std::fprintf(stderr, "%s: %s\n", id, made.error().message.c_str());
    return 1;
  }
  auto& core = **made;
  for (int frame = 0; frame < 200; ++frame) core.run_frame();
  for (std::size_t i = 0; i < stress_loop.size(); ++i) {
    (void)core.poke(static_cast<std::uint32_t>(0x6000 + i), stress_loop[i]);
  }
  core.machine.cpu.pc = 0x6000;
  constexpr int frames = 3000;
  std::uint64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  for (int frame = 0; frame < frames; ++frame) {
    core.run_frame();
    const plena_video_frame picture = core.video();
    checksum += picture.pixels[frame % (picture.width * picture.height)];
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu_seconds = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  // On a shared machine the processor time of this process is the fairer measure.
  const double per_second = frames / seconds;
  const double per_cpu_second = frames / cpu_seconds;
  std::printf(
      "%s: %d frames in %.3f s = %.0f frames/s = %.1fx real time; processor time %.3f s = %.1fx"
      " (checksum %llu)\n",
      id, frames, seconds, per_second, per_second / 50.08, cpu_seconds, per_cpu_second / 50.08,
      static_cast<unsigned long long>(checksum));
  return 0;
}

}  // namespace

int main() {
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  const std::filesystem::path folder = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "roms";
  const plena::LoadedDefinitions catalogue =
      plena::load_definition_catalogue(plena::load_embedded_data_files().definitions);
  int status = run("zx-spectrum-48k", {"spectrum.rom"}, folder, catalogue);
  status |= run("zx-spectrum-128k", {"zx128_0.rom", "zx128_1.rom"}, folder, catalogue);
  return status;
}
