// The CPC running 3000 frames with its picture: a 464 booted on its real ROM, then a loop in
// RAM that writes the screen, changes an ink and writes the AY through the PPI; and a 6128
// Plus on a cartridge that unlocks the ASIC and keeps 16 magnified sprites, soft scroll, a
// raster interrupt every 8 lines and three DMA channels busy. Frames per second and the
// multiple of real time. Usage: cpc_bench 464|plus [frames] [crc]; with "crc" the run also
// prints a CRC of every picture and sound buffer it made, so that speed work can show that
// the output stayed the same (the timing then includes the CRCs).
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/frame_bench.hpp"
#include "cores/cpc/cpc_machine.hpp"
#include "support/z80_assembler.hpp"
#include "util/crc32.hpp"

namespace {

using namespace plena::cores::cpc;

// HL runs from 0xC000 until it wraps to 0x0000, where H is zero, so one pass fills the 16 KiB of
// screen memory. Each byte written also brings one ink change and one AY write. The AY's register
// number and value go to 0xF4xx, while 0xC0 and 0x80 at 0xF6xx latch the register and write it,
// with 0 after each as the idle state. With E = 0x25 the ink byte is 0x05 | 0x40 = 0x45.
constexpr const char* loop_source = R"(
        org 0x4000
loop:   ld hl, 0xC000
fill:   ld (hl), e
        inc e
        inc hl
        ; an ink for pen 1 from the counter
        ld bc, 0x7F01
        out (c), c
        ld a, e
        and 0x1F
        or 0x40
        out (c), a
        ; AY register 8 through the PPI: select, then write
        ld b, 0xF4
        ld a, 8
        out (c), a
        ld bc, 0xF6C0
        out (c), c
        ld c, 0
        out (c), c
        ld b, 0xF4
        ld a, e
        and 0x0F
        out (c), a
        ld bc, 0xF680
        out (c), c
        ld c, 0
        out (c), c
        ld a, h
        or a
        jr nz, fill
        jr loop
)";

// The cartridge starts at 0 and jumps over the handler, which must sit at 0x38 for interrupt mode
// 1. The ASIC registers appear at 0x4000 only after the 16-byte unlock sequence and the write of
// 0xB8, so these come before the setup that uses them. The handler moves the raster line through
// 8, 16 and so on to 192 and then, at 200, back to 8. Sprite 3 lands at X = 144, Y = 20 + 36 = 56.
// The 48 bytes at dma are three lists of eight words, copied to 0x8000, 0x8010 and 0x8020.
constexpr const char* plus_source = R"(
        org 0
        di
        ld sp, 0xC000
        im 1
        jp start
        ds 0x38 - $
isr:    push af
        push bc
        push hl
        ; the next raster interrupt 8 lines further on
        ld a, (0x6800)
        add a, 8
        cp 200
        jr c, isr_line
        ld a, 8
isr_line:
        ld (0x6800), a
        ; the three DMA channels back at their lists, enabled
        ld hl, 0x8000
        ld (0x6C00), hl
        ld hl, 0x8010
        ld (0x6C04), hl
        ld hl, 0x8020
        ld (0x6C08), hl
        ld a, 7
        ld (0x6C0F), a
        ; the soft scroll moves every interrupt
        ld a, (0x6804)
        inc a
        and 0x7F
        ld (0x6804), a
        pop hl
        pop bc
        pop af
        ei
        reti
start:  ld bc, 0xBC00
        ld hl, unlock
        ld e, 16
unl:    ld a, (hl)
        out (c), a
        inc hl
        dec e
        jr nz, unl
        ld bc, 0x7FB8           ; register page at 0x4000, cartridge bank 0 at 0x0000
        out (c), c
        ld bc, 0x7F88           ; mode 0, upper ROM off: RAM at 0xC000
        out (c), c
        ; sprite pixels: sprite n in colour n + 1 with a hole
        ld hl, 0x4000
        ld d, 0
spix:   ld a, l
        and 0x11
        jr z, shole
        ld a, h
        sub 0x40
        and 0x0F
        inc a
        ld (hl), a
        jr snext
shole:  ld (hl), 0
snext:  inc hl
        ld a, h
        cp 0x50
        jr nz, spix
        ; sprite attributes: X = 48 n, Y = 20 + 12 n, magnification 4x
        ld hl, 0x6000
        ld de, 0
        ld b, 16
sattr:  ld (hl), e
        inc hl
        ld (hl), d
        inc hl
        ld a, 16
        sub b
        add a, a
        add a, a
        ld c, a
        add a, a
        add a, c
        add a, 20
        ld (hl), a
        inc hl
        ld (hl), 0
        inc hl
        ld (hl), 0x0F
        inc hl
        inc hl
        inc hl
        inc hl
        ex de, hl
        ld a, 48
        add a, l
        ld l, a
        ld a, 0
        adc a, h
        ld h, a
        ex de, hl
        djnz sattr
        ; palette: 32 entries of 12 bits
        ld hl, 0x6400
        ld b, 32
pal:    ld a, b
        rlca
        rlca
        rlca
        xor b
        ld (hl), a
        inc hl
        ld a, b
        ld (hl), a
        inc hl
        djnz pal
        ; DMA lists: REPEAT 15; LOAD R8..R10; PAUSE 2; LOOP; STOP
        ld hl, dma
        ld de, 0x8000
        ld bc, 48
        ldir
        ld a, 8
        ld (0x6800), a
        ld a, 0x12
        ld (0x6804), a
        ld a, 0x51
        ld (0x6805), a
        ld hl, 0x8000
        ld (0x6C00), hl
        ld hl, 0x8010
        ld (0x6C04), hl
        ld hl, 0x8020
        ld (0x6C08), hl
        ld a, 7
        ld (0x6C0F), a
        ei
main:   ld hl, 0xC000
fill:   ld (hl), e
        inc e
        inc hl
        ld a, h
        or a
        jr nz, fill
        jr main
unlock: db 0xFF, 0x00, 0xFF, 0x77, 0xB3, 0x51, 0xA8, 0xD4, 0x62, 0x39, 0x9C, 0x46, 0x2B, 0x15, 0x8A, 0xCD
dma:    dw 0x200F, 0x080F, 0x1002, 0x4001, 0x4020, 0, 0, 0
        dw 0x200F, 0x090C, 0x1001, 0x4001, 0x4020, 0, 0, 0
        dw 0x200F, 0x0A0A, 0x1003, 0x4001, 0x4020, 0, 0, 0
)";

// Running checksum over the frames passed to add. Each new CRC is XORed with 31 times the previous
// value, so the order of the frames counts, not just their contents: after CRCs c1 and c2 the
// result is c2 ^ (c1 * 31), in wrapping 32-bit arithmetic.
struct Checksum {
  bool wanted = false;
  std::uint32_t picture = 0;
  std::uint32_t sound = 0;

  void add(const CpcMachine& machine) {
    if (!wanted) return;
    const auto& pixels = machine.front_frame;
    const auto& samples = machine.audio_samples;
    // The factor 4 here and 2 below turn element counts into bytes, and must match the machine's
    // pixel and sample types.
    picture = plena::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4)) ^
              (picture * 31);
    sound = plena::crc32_of(std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2)) ^
            (sound * 31);
  }
  void print() const {
    if (wanted) std::printf("pictures %08x, sound %08x\n", picture, sound);
  }
};

void run_frame(CpcMachine& machine, Checksum& checksum) {
  // A flag still set from the previous frame would end the loop at once, with no frame run and the
  // old picture added to the checksum again.
  machine.frame_done = false;
  while (!machine.frame_done) machine.run();
  checksum.add(machine);
}

CpcConfig config_of(bool plus) {
  CpcConfig config;
  config.keyboard_layout = plena::find_keyboard_layout("amstrad-cpc");
  if (plus) {
    config.has_asic = true;
    config.crtc_type = 3;
    config.ram_extra_banks = 1;
  }
  return config;
}

int bench_464(std::uint64_t frames, Checksum& checksum) {
  const auto rom = plena::bench::read_testdata("roms/cpc464.rom");
  // load_rom below takes the image as two parts split at 16 KiB, so another size would be divided
  // wrongly.
  if (!rom || rom->size() != 0x8000) {
    std::fprintf(stderr, "cpc464.rom missing from the test data\n");
    return 1;
  }
  const auto code = plena::test::assemble_z80(loop_source);
  if (!code) {
    std::fprintf(stderr, "%s\n", code.error().c_str());
    return 1;
  }
  CpcMachine machine(config_of(false));
  const std::span<const std::uint8_t> image(*rom);
  machine.load_rom(image.first(0x4000), image.subspan(0x4000), {});
  // Gives the ROM 150 frames, three seconds at 50 Hz, to set the machine up before the loop takes
  // over. They are not timed, but they do enter the checksum.
  for (int i = 0; i < 150; ++i) run_frame(machine, checksum);
  std::copy(code->begin() + 0x4000, code->end(), machine.ram().begin() + 0x4000);
  machine.cpu.pc = 0x4000;
  const auto run = plena::bench::time_frames(
      frames, [&] { run_frame(machine, checksum); }, [&] { return machine.cpu.tstates; });
  plena::bench::print_frame_run("cpc-464", "cpc464.rom", run, cpu_clock_hz);
  checksum.print();
  return 0;
}

int bench_plus(std::uint64_t frames, Checksum& checksum) {
  const auto code = plena::test::assemble_z80(plus_source);
  if (!code) {
    std::fprintf(stderr, "%s\n", code.error().c_str());
    return 1;
  }
  CpcMachine machine(config_of(true));
  // One 16 KiB cartridge page; the assembled program has to fit in it, and the rest stays zero.
  std::vector<std::uint8_t> cartridge(0x4000, 0);
  std::copy(code->begin(), code->end(), cartridge.begin());
  machine.load_rom(cartridge);
  // No boot frames come first here: the cartridge's own setup is part of the run passed to
  // time_frames.
  const auto run = plena::bench::time_frames(
      frames, [&] { run_frame(machine, checksum); }, [&] { return machine.cpu.tstates; });
  plena::bench::print_frame_run("cpc-6128-plus", "cartridge", run, cpu_clock_hz);
  checksum.print();
  // Rejects a figure for a program that never got going. With the register page at 0x4000, 0x2800
  // is the raster line at 0x6800, which the program sets to 8 and then keeps between 8 and 192, so
  // 0 means the setup did not get that far.
  if (!machine.asic.unlocked || machine.asic.reg(0x2800) == 0) {
    std::fprintf(stderr, "the cartridge did not run as planned (unlocked %d, PRI %d, PC %04x)\n", machine.asic.unlocked,
                 machine.asic.reg(0x2800), machine.cpu.pc);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "464";
  // The arguments are positional: crc counts just as the third, after a frame count, as in plus
  // 500 crc. A count that is not a number reads as 0.
  const std::uint64_t frames = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3000;
  Checksum checksum;
  checksum.wanted = argc > 3 && std::string(argv[3]) == "crc";
  if (which == "464") return bench_464(frames, checksum);
  if (which == "plus") return bench_plus(frames, checksum);
  std::fprintf(stderr, "usage: cpc_bench 464|plus [frames] [crc]\n");
  return 2;
}
