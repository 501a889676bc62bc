#include "cores/zx81_ace/ace_machine.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "cores/zx81_ace/rom_signature.hpp"
#include "cores/zx81_ace/zx81_ace_messages.hpp"

namespace plena::cores::zx81_ace {
namespace {

// The sampler's room: 885 samples, a little over a frame.
constexpr std::uint64_t sampler_frame = 65'104;

}  // namespace

AceMachine::AceMachine(const AceConfig& config)
    : width(256 + config.border_left + config.border_right),
      height(192 + config.border_top + config.border_bottom),
      first_line(56 - config.border_top),
      first_column(75 - config.border_left),
      border_left(config.border_left),
      ram(0x400 + config.pack_size, 0),
      keyboard_layout(config.keyboard_layout),
      draw_buffer(static_cast<std::size_t>(width) * height, 0),
      shown_buffer(static_cast<std::size_t>(width) * height, 0),
      sound(clock_hz, sample_rate, sampler_frame),
      fast_load(config.fast_load),
      auto_play(config.auto_play),
      tape_sound(config.tape_sound) {
  rom.fill(0xFF);
  unmapped.fill(0xFF);
  for (std::size_t page = 0; page < read_pages.size(); ++page) {
    const std::size_t address = page << 10;
    const std::uint8_t* base = unmapped.data();
    if (address < 0x2000) {
      base = rom.data() + address;
    } else if (address < 0x2800) {
      base = video.data();
    } else if (address >= 0x3000 && address < 0x4000) {
      base = ram.data();
    } else if (address >= 0x4000 && address - 0x3C00 + 0x400 <= ram.size()) {
      base = ram.data() + (address - 0x3C00);
    }
    read_pages[page] = base;
  }
  tape.clock_hz = clock_hz;
}

// The picture is caught up after every step, and once when a run begins, so a step starts
// with it current.
template <bool Watched>
[[gnu::always_inline]] inline void AceMachine::step_once() {
  const std::uint64_t t = cpu.tstates;
  cpu.int_line = int_window(t);
  // The address first: it rules out nearly every step at once.
  if (const std::uint16_t pc = cpu.pc;
      pc >= 0x059B && pc <= 0x18A7 && (pc == 0x059B || pc == 0x1820 || pc == 0x1892 || pc == 0x18A7)) [[unlikely]] {
    if (!(cpu.int_line && cpu.iff1 && !cpu.after_ei) && cpu.prefix == 0 && !cpu.halted) tape_traps(pc);
  }
  if constexpr (Watched) {
    cpu.step();
  } else {
    plain_cpu().step();
  }
  catch_up_video(cpu.tstates);
}

void AceMachine::run_frame() {
  frame_done = false;
  catch_up_video(cpu.tstates);
  if (last_key_watched) {
    run_frame_steps<true>();
  } else {
    run_frame_steps<false>();
  }
}

template <bool Watched>
void AceMachine::run_frame_steps() {
  do {
    step_once<Watched>();
  } while (!frame_done);
}

void AceMachine::run_ticks(std::uint64_t ticks) {
  const std::uint64_t end = cpu.tstates + ticks;
  catch_up_video(cpu.tstates);
  chips::run_watched(last_key_watched, [&]<bool Watched>() {
    while (cpu.tstates < end) step_once<Watched>();
  });
}

bool AceMachine::at_prompt() const {
  return (cpu.pc == 0x059B || cpu.pc == 0x059D) && rom_holds(rom, 0x059B, {0xCB, 0x6E, 0x28, 0xFC});
}

bool AceMachine::run_until_prompt(std::uint64_t frames) {
  const std::uint64_t end = cpu.tstates + frames * frame_tstates;
  catch_up_video(cpu.tstates);
  chips::run_watched(last_key_watched, [&]<bool Watched>() {
    while (cpu.tstates < end && !at_prompt()) step_once<Watched>();
  });
  return at_prompt();
}

bool AceMachine::input_line_has_text() const {
  const auto word = [this](std::size_t at) { return static_cast<std::uint16_t>(ram[at] | ram[at + 1] << 8); };
  const std::uint16_t start = word(0x1E);
  const std::uint16_t end = word(0x22);
  if (end <= start || (start >> 8) < 0x24 || end > 0x2800) return false;
  for (std::uint32_t a = start + 1U; a < end; ++a) {
    const std::uint8_t byte = read_memory(static_cast<std::uint16_t>(a));
    if (byte != 0x20 && (byte & 0x80) == 0) return true;
  }
  return false;
}

void AceMachine::reset() {
  video.fill(0);
  charset.fill(0);
  std::fill(ram.begin(), ram.end(), 0);
  cpu.power_on();
  rows.fill(0);
  sound.reset();
  tape.playing = false;
  tape.paused = false;
  frame = frame_start = 0;
  next_line = 0;
  speaker = ear = false;
  key_wait = key_wait_last = false;
  rows_read = rows_read_last = 0;
  std::fill(draw_buffer.begin(), draw_buffer.end(), 0U);
}

void AceMachine::after_load() {
  const std::uint64_t t = cpu.tstates;
  tape.resume_after_load();
  sound.sanitize();
  // Measured from t downwards, so a small t cannot wrap the span.
  if (frame_start > t || t - frame_start > sampler_frame || next_line > lines) {
    frame_start = t;
    next_line = 0;
  }
  tape.stop_at_rom_blocks = fast_load && auto_play;
  cpu.int_line = int_window(t);
  // Not in the state: the first frame after a load counts the reads afresh.
  rows_read = rows_read_last = 0;
}

std::expected<void, std::string> AceMachine::check_snapshot_pack(const media::AceSnapshot& snapshot,
                                                                 std::uint64_t ram_size) {
  const std::uint64_t needed =
      snapshot.registers && snapshot.ram_top > 0x8000 ? static_cast<std::uint64_t>(snapshot.ram_top) : 0x8000;
  if (0x3C00 + ram_size < needed) {
    return std::unexpected(
        fmt::format(fmt::runtime(msg::snapshot_needs_pack), (needed - 0x4000) / 1024, (ram_size - 1024) / 1024));
  }
  return {};
}

std::expected<void, std::string> AceMachine::check_snapshot_ram(const media::AceSnapshot& snapshot) {
  if (auto pack = check_snapshot_pack(snapshot, ram.size()); !pack) return pack;
  // The top of the stack the running program left, which the snapshot's own may lack.
  const std::uint64_t top = 0x3C00 + ram.size();
  const std::uint64_t kept_count = top > cpu.sp ? top - cpu.sp : 0;
  std::vector<std::uint8_t> kept;
  if (kept_count >= 1 && kept_count <= 64 && cpu.sp >= 0x4000) {
    for (std::uint64_t i = 0; i < kept_count; ++i) kept.push_back(read_memory(static_cast<std::uint16_t>(cpu.sp + i)));
  }
  for (std::uint32_t a = 0x2400; a < 0x8000; ++a) {
    if ((a >= 0x2800 && a < 0x2C00) || (a >= 0x3000 && a < 0x3C00)) continue;
    const std::uint8_t byte = snapshot.image[a - 0x2000];
    if (a < 0x2800) {
      video[a & 0x3FF] = byte;
    } else if (a < 0x3000) {
      charset[a & 0x3FF] = byte;
    } else if (a - 0x3C00U < ram.size()) {
      ram[a - 0x3C00U] = byte;
    }
  }
  if (snapshot.registers) {
    const chips::Z80Registers& registers = *snapshot.registers;
    if (!kept.empty() && registers.sp >= 0x8000 && snapshot.ram_top >= registers.sp &&
        snapshot.ram_top - registers.sp == kept.size()) {
      for (std::size_t i = 0; i < kept.size(); ++i) {
        write_memory(static_cast<std::uint16_t>(registers.sp + i), kept[i]);
      }
    }
    cpu.registers() = registers;
  }
  return {};
}

void AceMachine::set_tape_sound(bool on) {
  tape_sound = on;
  sync_tape(cpu.tstates);
}

void AceMachine::insert_tape(std::vector<media::TapeBlock> blocks) {
  tape.set_blocks(std::move(blocks));
  recorded_blocks.clear();
  tape_modified = false;
  ear = false;
  tape.stop_at_rom_blocks = fast_load && auto_play;
  update_sound(cpu.tstates);
}

void AceMachine::eject_tape() {
  tape.set_blocks({});
  tape.inserted = false;
  recorded_blocks.clear();
  tape_modified = false;
  ear = false;
  update_sound(cpu.tstates);
}

void AceMachine::stop_tape() {
  sync_tape(cpu.tstates);
  tape.playing = false;
  tape.paused = false;
  update_sound(cpu.tstates);
}

}  // namespace plena::cores::zx81_ace
