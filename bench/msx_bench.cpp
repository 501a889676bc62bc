// The C-BIOS MSX1 machine through the core's operation table with a cartridge that keeps
// the video chip and the PSG busy: Graphics II, 32 sprites moving every frame, 256 VRAM
// bytes and three PSG registers written each frame. 3000 frames, the picture read after
// each. Frames per second and the multiple of real time (59.92 frames/s). Skipped without
// cbios or pasmo. Usage: msx_bench [frames]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/frame_bench.hpp"
#include "cores/msx/core_fixture.hpp"
#include "support/z80_assembler.hpp"

namespace {

constexpr const char* stress_source = R"(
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
registers:
        db 0x02, 0xE2, 0x06, 0xFF, 0x03, 0x36, 0x07, 0x04
        org 0x7FFF
        db 0
)";

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 3000;
  plena::test::RecordingHost host;
  if (!plena::cores::msx::test::add_cbios(host, plena::cores::msx::test::Cbios::msx1)) {
    std::puts("msx_bench: skipped, cbios is not installed");
    return 0;
  }
  auto assembled = plena::test::assemble_z80(stress_source);
  if (!assembled) {
    std::printf("msx_bench: skipped, %s\n", assembled.error().c_str());
    return 0;
  }
  const std::vector<std::uint8_t> rom(assembled->begin() + 0x4000, assembled->end());
  const plena_core_api& api = plena::cores::msx::test::api();
  const auto definition = plena::cores::msx::test::cbios_definition(plena::cores::msx::test::Cbios::msx1);
  plena::test::CoreInstance core(api, "msx-cf3000", host, definition);
  if (core.status() != PLENA_STATUS_OK || core.load("stress.rom", rom) != PLENA_STATUS_OK) {
    std::printf("msx_bench: %s\n", core.error().c_str());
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
  plena::bench::print_frame_run("MSX C-BIOS", "stress.rom", run, 3579545.0);
  std::printf("real time at 59.92 frames/s: %.1fx (picture checksum %llu)\n",
              static_cast<double>(run.frames) / run.seconds / 59.92, static_cast<unsigned long long>(checksum));
  return 0;
}
