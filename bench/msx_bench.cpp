// The C-BIOS machines through the core's operation table with cartridges that keep the
// video chip and the PSG busy. MSX1: Graphics II, 32 sprites moving every frame, 256 VRAM
// bytes and three PSG registers written each frame. MSX2: Graphics 5, 32 mode-2 sprites
// moving every frame, one HMMV block fill a frame and the same PSG writes. 3000 frames
// each, the picture read after each. Frames per second and the multiple of real time at
// the frame rate the video chip runs at (59.92 or 50.16 frames/s). Skipped without cbios
// or pasmo.
//
//   msx_bench [frames]             both machines, through the table and the headless road
//   msx_bench <frames> msx2-road   the MSX2 headless road alone, with its processor time
//   msx_bench msx2-cartridge <file>  writes the MSX2 stress cartridge, for running it
//                                  on another emulator beside this one
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/frame_bench.hpp"
#include "bench/headless_road.hpp"
#include "cores/msx/core_fixture.hpp"
#include "cores/msx/msx_core_machine.hpp"
#include "defs/definition_catalogue.hpp"
#include "session/core_host.hpp"
#include "support/z80_assembler.hpp"
#include "tools/headless_run.hpp"

namespace {

// Both stress programs end their frame loop with the same PSG writes.
constexpr const char* psg_frame_end = R"(
        ; PSG tone and volume of channel A
        xor a
        out (0xA0), a
        ld a, e
        out (0xA1), a
        ld a, 8
        out (0xA0), a
        ld a, e
        and 0x0F
        out (0xA1), a
        ld a, 7
        out (0xA0), a
        ld a, 0xBE
        out (0xA1), a
        jr frame
)";

const std::string stress_source = std::string(R"(
        org 0x4000
        db "AB"
        dw init
        ds 12
init:   di
        ld hl, registers
        ld b, 8
        ld c, 0x80
regs:   ld a, (hl)
        out (0x99), a
        ld a, c
        out (0x99), a
        inc hl
        inc c
        djnz regs
        ld e, 0
        ei
frame:  halt
        inc e
        ; 32 sprite entries at 0x1B00, each moving with the frame count
        ld a, 0x00
        out (0x99), a
        ld a, 0x5B
        out (0x99), a
        ld b, 32
sprite: ld a, e
        add a, b
        out (0x98), a
        ld a, b
        add a, a
        add a, a
        add a, a
        add a, e
        out (0x98), a
        ld a, b
        out (0x98), a
        ld a, b
        and 0x0F
        out (0x98), a
        djnz sprite
        ; 256 pattern bytes at 0x0000
        xor a
        out (0x99), a
        ld a, 0x40
        out (0x99), a
        ld b, 0
pat:    ld a, b
        xor e
        out (0x98), a
        djnz pat
)") + psg_frame_end + R"(registers:
        db 0x02, 0xE2, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x04
        org 0x7FFF
        db 0
)";

const std::string v9938_stress_source = std::string(R"(
        org 0x4000
        db "AB"
        dw init
        ds 12
init:   di
        ld hl, registers
        ld b, 10
regs:   ld a, (hl)
        out (0x99), a
        inc hl
        ld a, (hl)
        out (0x99), a
        inc hl
        djnz regs
        ; sprite patterns at 0x7800, every dot set
        xor a
        out (0x99), a
        ld a, 0x78
        out (0x99), a
        ld b, 0
        ld a, 0xFF
spat:   out (0x98), a
        djnz spat
        ; sprite colours at 0x7400, one colour a line
        xor a
        out (0x99), a
        ld a, 0x74
        out (0x99), a
        ld c, 2
        ld d, 0
scol:   ld a, d
        and 0x0F
        out (0x98), a
        inc d
        djnz scol
        dec c
        jr nz, scol
        ld e, 0
        ei
frame:  halt
        inc e
        ; 32 sprite entries at 0x7600, each moving with the frame count
        ld a, 1
        out (0x99), a
        ld a, 0x8E
        out (0x99), a
        xor a
        out (0x99), a
        ld a, 0x76
        out (0x99), a
        ld b, 32
sprite: ld a, e
        add a, b
        and 0x7F
        out (0x98), a
        ld a, b
        add a, a
        add a, a
        add a, a
        add a, e
        out (0x98), a
        xor a
        out (0x98), a
        out (0x98), a
        djnz sprite
        ; HMMV of 64 x 32 dots at a moving place: R36-R46 through R17
        ld a, 36
        out (0x99), a
        ld a, 0x91
        out (0x99), a
        ld a, e
        out (0x9B), a
        xor a
        out (0x9B), a
        ld a, e
        and 0x7F
        out (0x9B), a
        xor a
        out (0x9B), a
        ld a, 64
        out (0x9B), a
        xor a
        out (0x9B), a
        ld a, 32
        out (0x9B), a
        xor a
        out (0x9B), a
        ld a, e
        out (0x9B), a
        xor a
        out (0x9B), a
        ld a, 0xC0
        out (0x9B), a
)") + psg_frame_end + R"(registers:
        ; G5, display and frame interrupt on, 16 x 16 sprites, bitmap page 0, sprite
        ; attributes at 0x7600 and patterns at 0x7800, 64 KB chips, 192 lines at 60 Hz,
        ; and R14 for the writes above 0x3FFF
        db 0x08, 0x80, 0x62, 0x81, 0x1F, 0x82, 0xEF, 0x85, 0x0F, 0x86
        db 0x04, 0x87, 0x08, 0x88, 0x00, 0x89, 0x00, 0x8B, 0x01, 0x8E
        org 0x7FFF
        db 0
)";

struct StressCase {
  const char* title;
  plena::cores::msx::test::Cbios kind;
  const char* model;
  const char* source;
};

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The same machine and cartridge the whole way the command line's headless mode goes: the
// session's emulation thread, its video and sound hand-over and the final picture.
int run_headless_road(const StressCase& stress, const nlohmann::json& definition, const std::vector<std::uint8_t>& rom,
                      std::uint64_t frames, double refresh) {
  nlohmann::json document = definition;
  document["id"] = stress.model;
  document.erase("extends");
  const std::vector<plena::TextFile> files{
      plena::TextFile{std::filesystem::path(std::string(stress.model) + ".json"), document.dump()}};
  const plena::LoadedDefinitions catalogue = plena::load_definition_catalogue(files);
  const plena::MachineDefinition* machine = plena::find_definition(catalogue.definitions, stress.model);
  std::vector<plena::CoreRecord> cores;
  if (machine == nullptr || !plena::register_core(cores, plena_core_entry_msx).has_value()) {
    std::printf("%s: the headless road refused the machine\n", stress.title);
    return 1;
  }
  plena::SessionConfig config;
  config.core = &cores[0];
  config.definition = machine;
  config.document = machine->document;
  for (const std::string& name : plena::cores::msx::test::cbios_roms(stress.kind)) {
    config.rom_images.push_back({name, 0, read_bytes(plena::cores::msx::test::cbios_folder / name)});
  }
  config.initial_content = plena::Content{PLENA_MEDIA_CARTRIDGE, "stress.rom", rom, {}};
  const auto [result, seconds, cpu] = plena::bench::time_headless_road(std::move(config), frames);
  if (!result) {
    std::printf("%s: %s\n", stress.title, result.error().message.c_str());
    return 1;
  }
  const double per_second = static_cast<double>(result->frames) / seconds;
  std::printf(
      "%s headless road: %llu frames in %.3f s = %.0f frames/s, %.1fx real time; processor time %.3f s ="
      " %.0f frames/s (video %08x)\n",
      stress.title, static_cast<unsigned long long>(result->frames), seconds, per_second, per_second / refresh, cpu,
      static_cast<double>(result->frames) / cpu, result->video_crc32);
  return 0;
}

// The frame rate of a chip with that many lines of 1368 master cycles, six a T-state.
double refresh_of(std::uint32_t lines) {
  return 6.0 * plena::cores::msx::MsxMachine::cpu_clock / (lines * plena::cores::msx::video_line_cycles);
}

// Both stress programs run their chips at 60 Hz.
constexpr std::uint32_t stress_lines = 262;

// The cartridge of a stress program (16 KB at 0x4000), or the reason there is none.
std::expected<std::vector<std::uint8_t>, std::string> stress_cartridge(const StressCase& stress) {
  auto assembled = plena::test::assemble_z80(stress.source);
  if (!assembled) return std::unexpected(assembled.error());
  return std::vector<std::uint8_t>(assembled->begin() + 0x4000, assembled->end());
}

// 0 when the case ran or was skipped, 1 when the machine refused it. Without `table` only
// the headless road runs.
int run_case(const StressCase& stress, std::uint64_t frames, bool table) {
  plena::test::RecordingHost host;
  if (!plena::cores::msx::test::add_cbios(host, stress.kind)) {
    std::printf("%s: skipped, cbios is not installed\n", stress.title);
    return 0;
  }
  const auto rom = stress_cartridge(stress);
  if (!rom) {
    std::printf("%s: skipped, %s\n", stress.title, rom.error().c_str());
    return 0;
  }
  const auto definition = plena::cores::msx::test::cbios_definition(stress.kind);
  if (!table) return run_headless_road(stress, definition, *rom, frames + 300, refresh_of(stress_lines));
  const plena_core_api& api = plena::cores::msx::test::api();
  plena::test::CoreInstance core(api, stress.model, host, definition);
  if (core.status() != PLENA_STATUS_OK || core.load("stress.rom", *rom) != PLENA_STATUS_OK) {
    std::printf("%s: %s\n", stress.title, core.error().c_str());
    return 1;
  }
  auto& machine = *plena::cores::msx::test::machine_of(core.get()).machine;
  // C-BIOS shows its logo first; the cartridge runs after it.
  core.run_frames(300);
  std::uint64_t checksum = 0;
  const auto run = plena::bench::time_frames(
      frames,
      [&] {
        api.run_frame(core.get());
        plena_video_frame frame{};
        api.video(core.get(), &frame);
        checksum += frame.pixels[frame.width * (frame.height / 2) + frame.width / 2];
      },
      [&] { return machine.cpu.tstates; });
  plena::bench::print_frame_run(stress.title, "stress.rom", run, plena::cores::msx::MsxMachine::cpu_clock);
  const double refresh =
      refresh_of(machine.vdp.v9938() != nullptr ? machine.vdp.v9938()->lines : machine.vdp.tms()->lines);
  std::printf("real time at %.2f frames/s: %.1fx (picture checksum %llu)\n", refresh,
              static_cast<double>(run.frames) / run.seconds / refresh, static_cast<unsigned long long>(checksum));
  return run_headless_road(stress, definition, *rom, frames + 300, refresh);
}

}  // namespace

int main(int argc, char** argv) {
  using plena::cores::msx::test::Cbios;
  const StressCase msx1{"MSX C-BIOS", Cbios::msx1, "msx-cf3000", stress_source.c_str()};
  const StressCase msx2{"MSX2 C-BIOS (V9938)", Cbios::msx2, "msx-nms8250", v9938_stress_source.c_str()};
  if (argc == 3 && std::strcmp(argv[1], "msx2-cartridge") == 0) {
    const auto rom = stress_cartridge(msx2);
    if (!rom) {
      std::fprintf(stderr, "%s\n", rom.error().c_str());
      return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(rom->data()), static_cast<std::streamsize>(rom->size()));
    return out ? 0 : 1;
  }
  const std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 3000;
  if (frames == 0) {
    std::fprintf(stderr, "frames must be above 0\n");
    return 1;
  }
  if (argc > 2) {
    if (std::strcmp(argv[2], "msx2-road") != 0) {
      std::fprintf(stderr, "unknown case %s\n", argv[2]);
      return 1;
    }
    return run_case(msx2, frames, false);
  }
  return run_case(msx1, frames, true) | run_case(msx2, frames, true);
}
