// Tapes of very short pulses, as a careless or hostile file holds them: a TZX loop of
// 65,535 repeats of a tone of 65,535 zero-length pulses, each played as one T-state. Runs
// of equal edges must cost the player one step, not one a pulse, so a frame of such a tape
// costs what a frame of a real one does.
//   ZeroLengthTone/player: the tape player alone on the CPC clock, read every 16 cycles as
//     a loader polls its port, one CPC frame (79,872 cycles) an iteration.
//   ZeroLengthTone/cpc464: a CPC 464 whose program turns the motor on and polls the tape
//     port in a loop, one frame an iteration.
//   ZeroLengthTone/cpc464-firmware: the command line's run of 3,000 frames of a CPC 464 on
//     its real ROM with the tape as a .cdt file: the machine types RUN" and the firmware's
//     loader reads the tape. Skipped without cpc464.rom in the test data.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "config/file_config_store.hpp"
#include "cores/cpc/cpc_machine.hpp"
#include "data/embedded_data.hpp"
#include "devices/tape_player.hpp"
#include "sdk/plena_core.h"
#include "session/launcher.hpp"
#include "support/z80_assembler.hpp"
#include "tools/headless_run.hpp"

namespace {

using namespace plena;

constexpr std::uint64_t cpc_frame_cycles = 79'872;

media::Tape zero_length_tone_loop() { return media::Tape(65535, media::ToneBlock{0, 65535}); }

void ZeroLengthTonePlayer(benchmark::State& state) {
  TapePlayer player;
  player.clock_hz = cores::cpc::cpu_clock_hz;
  player.set_blocks(zero_length_tone_loop());
  player.play(0);
  std::uint64_t now = 0;
  for (auto _ : state) {
    for (std::uint64_t end = now + cpc_frame_cycles; now < end; now += 16) player.catch_up(now);
    if (!player.playing) state.SkipWithError("the tape ran out");
  }
  benchmark::DoNotOptimize(player.natural_edges);
  state.counters["edges/frame"] =
      benchmark::Counter(static_cast<double>(player.natural_edges) / static_cast<double>(state.iterations()));
}
BENCHMARK(ZeroLengthTonePlayer)->Name("ZeroLengthTone/player")->Unit(benchmark::kMicrosecond);

constexpr const char* poll_source = R"(
        org 0x4000
        di
        ld bc, 0xF782           ; PPI: port A out, port B in, port C out
        out (c), c
        ld bc, 0xF610           ; port C bit 4: the cassette motor on
        out (c), c
poll:   ld b, 0xF5
        in a, (c)
        jr poll
)";

void ZeroLengthToneCpc464(benchmark::State& state) {
  const auto code = test::assemble_z80(poll_source);
  if (!code) {
    state.SkipWithError(code.error().c_str());
    return;
  }
  cores::cpc::CpcConfig config;
  cores::cpc::CpcMachine machine(config);
  const std::vector<std::uint8_t> rom(0x4000, 0);
  machine.load_rom(rom, rom, {});
  machine.set_tape(zero_length_tone_loop());
  machine.play_pressed = true;
  std::copy(code->begin() + 0x4000, code->end(), machine.ram().begin() + 0x4000);
  machine.cpu.pc = 0x4000;
  for (auto _ : state) {
    machine.frame_done = false;
    while (!machine.frame_done) machine.run();
  }
  if (!machine.tape.playing) state.SkipWithError("the tape did not play");
  state.counters["edges/frame"] =
      benchmark::Counter(static_cast<double>(machine.tape.natural_edges) / static_cast<double>(state.iterations()));
}
BENCHMARK(ZeroLengthToneCpc464)->Name("ZeroLengthTone/cpc464")->Unit(benchmark::kMicrosecond);

// The same tape as a file: a loop block around the tone, as a TZX holds it.
std::vector<char> zero_length_tone_cdt() {
  return {'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x24, -1, -1, 0x12, 0, 0, -1, -1, 0x25};
}

void ZeroLengthToneCpc464Firmware(benchmark::State& state) {
  const char* env = std::getenv("PLENUMBRA_TESTDATA");
  const std::filesystem::path roms = std::filesystem::path(env != nullptr ? env : PLENA_TESTDATA_DEFAULT) / "roms";
  if (!std::filesystem::exists(roms / "cpc464.rom")) {
    state.SkipWithError("cpc464.rom missing from the test data");
    return;
  }
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("plenumbra-tape-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch);
  const std::filesystem::path tape = scratch / "bucle.cdt";
  const std::vector<char> bytes = zero_length_tone_cdt();
  std::ofstream(tape, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  const UserFolders folders{roms, scratch / "saves", scratch / "states", scratch / "config", scratch / "screenshots"};
  std::vector<plena_core_entry_fn> cores;
  for (const plena_core_entry_fn entry : plena_builtin_cores)
    if (entry != nullptr) cores.push_back(entry);
  const Logger quiet;
  Launcher launcher(folders, load_embedded_data_files(), cores.data(), cores.size(), quiet,
                    std::make_unique<config::FileConfigStore>(folders.config, quiet));
  LaunchRequest request;
  request.machine = "cpc-464";
  request.content = tape;
  for (auto _ : state) {
    auto setup = launcher.make_session_config(request);
    if (!setup) {
      state.SkipWithError(setup.error().message.c_str());
      break;
    }
    const auto result = cli::run_headless(std::move(setup->config), cli::HeadlessRequest{3000, {}}, 600'000);
    if (!result) state.SkipWithError(result.error().message.c_str());
  }
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}
BENCHMARK(ZeroLengthToneCpc464Firmware)
    ->Name("ZeroLengthTone/cpc464-firmware")
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
