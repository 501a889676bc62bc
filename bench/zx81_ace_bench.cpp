// The ZX81 and the Jupiter Ace running 3000 frames with their pictures: frames per second and
// the multiple of real time, then as many with the key variable watched, as while typed keys
// wait; the two rates should be alike. Usage: zx81_ace_bench [zx81|jupiter-ace|both] [frames]; both by default.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/frame_bench.hpp"
#include "cores/zx81_ace/ace_machine.hpp"
#include "cores/zx81_ace/zx81_machine.hpp"
#include "support/z80_assembler.hpp"
#include "support/zx81_display_rom.hpp"

namespace {

using namespace plena::cores::zx81_ace;

// 16 KB in SLOW mode with every character cell of the display file in use.
int bench_zx81(std::uint64_t frames) {
  Zx81Config config;
  config.keyboard_layout = plena::find_keyboard_layout("zx81");
  Zx81Machine machine(config);
  std::string rom_name = "zx81b.rom";
  auto rom = plena::bench::read_testdata("roms/zx81b.rom");
  if (!rom || rom->size() != 0x2000) {
    rom_name = "display ROM";
    auto assembled = plena::test::assemble_z80(plena::test::zx81_display_rom_source());
    if (!assembled) {
      std::fprintf(stderr, "%s\n", assembled.error().c_str());
      return 1;
    }
    rom = std::move(*assembled);
  }
  std::copy_n(rom->begin(), std::min<std::size_t>(rom->size(), 0x2000), machine.rom.begin());
  std::vector<std::uint8_t> codes(24 * 32);
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>((i % 63 + 1) | (i & 0x40) << 1);
  if (rom_name == "display ROM") {
    plena::test::write_zx81_display_file(machine.ram, codes);
  } else {
    // Boot to the prompt, then fill the 24 lines the ROM's display file holds.
    for (int i = 0; i < 100; ++i) machine.run_frame();
    std::uint16_t at = static_cast<std::uint16_t>(machine.read_memory(0x400C) | machine.read_memory(0x400D) << 8);
    for (unsigned row = 0; row < 24; ++row) {
      ++at;  // the HALT before the line
      for (unsigned column = 0; column < 32; ++column, ++at) machine.write_memory(at, codes[row * 32 + column]);
    }
  }
  for (const bool watched : {false, true}) {
    machine.watch_last_key(watched);
    const auto run = plena::bench::time_frames(
        frames, [&] { machine.run_frame(); }, [&] { return machine.cpu.tstates; });
    plena::bench::print_frame_run(watched ? "zx81, LAST_K watched" : "zx81", rom_name, run, Zx81Machine::clock_hz);
  }
  return 0;
}

// A loop that rewrites the whole screen RAM and moves the speaker at every cell.
std::string ace_loop_source(unsigned origin) {
  return "        org " + std::to_string(origin) + R"(
loop:   ld hl, 0x2400
        ld bc, 768
fill:   ld (hl), e
        inc e
        inc hl
        in a, (0xFE)
        out (0xFE), a
        dec bc
        ld a, b
        or c
        jr nz, fill
        jr loop
)";
}

// 35 KB; the real ROM boots to its prompt and then runs the loop from RAM, else a ROM of
// the loop alone.
int bench_ace(std::uint64_t frames) {
  AceConfig config;
  config.pack_size = 0x8000;
  config.keyboard_layout = plena::find_keyboard_layout("jupiter-ace");
  AceMachine machine(config);
  auto first = plena::bench::read_testdata("roms/rom-a.z1");
  auto second = plena::bench::read_testdata("roms/rom-b.z2");
  const bool real = first && second && first->size() == 0x1000 && second->size() == 0x1000;
  auto loop = plena::test::assemble_z80(ace_loop_source(real ? 0x4000 : 0));
  if (!loop) {
    std::fprintf(stderr, "%s\n", loop.error().c_str());
    return 1;
  }
  if (real) {
    std::copy(first->begin(), first->end(), machine.rom.begin());
    std::copy(second->begin(), second->end(), machine.rom.begin() + 0x1000);
    machine.run_until_prompt(500);
    for (std::size_t i = 0x4000; i < loop->size(); ++i) machine.write_memory(static_cast<std::uint16_t>(i), (*loop)[i]);
    machine.cpu.pc = 0x4000;
  } else {
    std::copy_n(loop->begin(), std::min<std::size_t>(loop->size(), 0x2000), machine.rom.begin());
  }
  for (const bool watched : {false, true}) {
    machine.watch_last_key(watched);
    const auto run = plena::bench::time_frames(
        frames, [&] { machine.run_frame(); }, [&] { return machine.cpu.tstates; });
    plena::bench::print_frame_run(watched ? "jupiter-ace, LASTK watched" : "jupiter-ace",
                                  real ? "rom-a.z1 + rom-b.z2" : "loop ROM", run, AceMachine::clock_hz);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string machine = argc > 1 ? argv[1] : "both";
  const std::uint64_t frames = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3000;
  if (machine == "zx81") return bench_zx81(frames);
  if (machine == "jupiter-ace") return bench_ace(frames);
  if (machine == "both") return bench_zx81(frames) | bench_ace(frames);
  std::fprintf(stderr, "usage: zx81_ace_bench [zx81|jupiter-ace|both] [frames]\n");
  return 1;
}
