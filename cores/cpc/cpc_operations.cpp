#include <algorithm>

#include <fmt/format.h>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"
#include "cores/cpc/definition_reader.hpp"
#include "devices/typing_status.hpp"
#include "sdk/messages.hpp"

// The operations on a running machine: typing, frames, picture and sound, memory and the
// debugger's views.
namespace plena::cores::cpc {

namespace {

// The firmware scans every keyboard row from about its 55th frame on.
constexpr std::uint64_t first_ready_frame = 55;
constexpr std::uint16_t all_rows = 0x3FF;
// Frames the firmware's "Press PLAY then any key" waits before the core answers it.
constexpr std::uint32_t prompt_frames = 50;
// Half a second at 4 MHz after the last disk access still counts as loading.
constexpr std::uint64_t disk_busy_tstates = 1'996'800;
constexpr std::uint8_t firmware_header = 0x2C;
constexpr std::uint32_t scans_to_take = 2;
constexpr std::uint32_t scans_to_release = 3;
// Keys left in the firmware's key buffer (its used count, kept one up) up to which a program
// that leaves them there is still typed to.
constexpr std::uint8_t buffer_kept = 16;

// The lock key that stands between a combination and its character: KM READ CHAR takes
// the shifted table with SHIFT LOCK on as with SHIFT held (CONTROL goes first), and with
// CAPS LOCK on makes every small letter it reads a capital, held SHIFT or not. Only toggling
// the lock gives the character back, as a person would.
KeyCombo lock_in_the_way(const KeyCombo& wanted, CpcMachine::KeyLocks locks) {
  const auto holds = [&](std::string_view key) { return wanted.key1 == key || wanted.key2 == key; };
  if (holds("shift") || holds("control")) return {};
  if (locks.shift) return {"control", "caps_lock"};
  const std::string_view main = wanted.main_key();
  if (locks.caps && main.size() == 1 && main[0] >= 'a' && main[0] <= 'z') return {"caps_lock", {}};
  return {};
}

// SHIFT and CTRL (keys 21 and 23).
constexpr std::size_t modifier_row = 2;
constexpr std::uint8_t modifiers = 0xA0;

bool modifiers_alone(std::span<const std::uint8_t> matrix) {
  return plena::rows_with_keys(matrix) == 1u << modifier_row && (matrix[modifier_row] & ~modifiers) == 0;
}

// The keys of a matrix a program asks for one by one with INKEY(n): INKEY(n) answers with
// the state of SHIFT and CTRL beside its key's, so asking for the main key reads those too;
// they are asked for themselves only when nothing else is down.
CpcCoreMachine::KeyRows keys_asked_for(std::span<const std::uint8_t> matrix) {
  CpcCoreMachine::KeyRows wanted{};
  std::ranges::copy(matrix.first(wanted.size()), wanted.begin());
  if (!modifiers_alone(wanted)) wanted[modifier_row] &= static_cast<std::uint8_t>(~modifiers);
  return wanted;
}

// For a program: during the last frame the rows of the keys held were read (by whoever,
// the firmware's scan for INKEY(n) or the program's own routine), or with none held, any.
// A program asking the firmware for single keys (INKEY(n)) read a key held only when it
// asked for that very key: the scan fills the whole key map every frame, and a BASIC loop
// over many keys comes to each one only every few frames. So too with none held: the
// program saw the keys let go (`let_go`; none for any) up only once it asked for them
// again. A loop that keeps the last key a pass found, or waits for it up, would otherwise
// take the next press, of the same key or another, in place of the one it has.
// `testing`: the program asked for single keys lately.
bool rows_read(std::uint16_t held, std::uint16_t read) { return held == 0 ? read != 0 : (read & held) == held; }

bool held_rows_read(const CpcMachine& m, bool testing, const CpcCoreMachine::KeyRows& let_go) {
  const auto matrix = std::span(m.key_matrix).first(10);
  const std::uint16_t held = plena::rows_with_keys(matrix);
  const auto& tested = m.keys_tested_last_frame;
  if (!testing) return rows_read(held, m.rows_scanned_last_frame);
  const CpcCoreMachine::KeyRows wanted = held != 0 ? keys_asked_for(matrix) : let_go;
  std::uint16_t asked = 0;
  for (std::size_t row = 0; row < tested.size(); ++row) {
    if (tested[row] != 0 && (tested[row] & wanted[row]) == wanted[row]) asked |= static_cast<std::uint16_t>(1u << row);
  }
  for (std::size_t row = 0; row < wanted.size(); ++row) {
    if (wanted[row] == 0 && matrix[row] != 0) asked |= static_cast<std::uint16_t>(1u << row);
  }
  return rows_read(held != 0 ? held : plena::rows_with_keys(let_go), asked);
}

sdk::CoreError invalid(std::string text) { return sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::move(text)}; }

}  // namespace

sdk::Result<void> CpcCoreMachine::type_text(std::string_view text) {
  if (keyboard_layout == nullptr) {
    return std::unexpected(invalid(std::string(msg::nothing_typable)));
  }
  KeySequence sequence = text_to_keys(text, *keyboard_layout);
  if (sequence.keys.empty()) {
    return std::unexpected(invalid(std::string(msg::nothing_typable)));
  }
  if (sequence.skipped > 0) {
    log_warning(fmt::format(msg::characters_skipped, sequence.skipped));
  }
  // A text given while the firmware is still starting (or while the start-up typing of a
  // loaded program still waits for it, whose place it takes) waits for the firmware's
  // keyboard scan as boot keys do: typed before that scan it would be lost, and typed beside
  // the start-up keys the two would mix.
  const bool boot_waiting =
      start_up.origin == TypingOrigin::boot_keys && typist.state() == TypistState::waiting_for_machine;
  const bool wait = start_up.starting || boot_waiting;
  // The firmware's scans pace the keys; the frame counts only keep a repeated key apart
  // from one held.
  std::vector<KeyPress> keys = std::move(sequence.keys);
  for (KeyPress& key : keys) key.wait = 1;
  if (wait) {
    StartUpTyping::settle(keys);
    // The Plus starts in its system cartridge's menu, which the text passes as boot keys do.
    if (cartridge_name.empty()) keys = with_menu_keys(std::move(keys));
  }
  start_up.start_text(typist, std::move(keys), wait);
  lock_step = LockStep::none;
  apply_input();
  return {};
}

std::string CpcCoreMachine::typing_status() const {
  return write_typing_status(text_status(start_up, typist, keyboard_layout, tape_driven() || disk_at_work())).dump();
}

void CpcCoreMachine::typing_stop() {
  start_up.stop_text(typist);
  typing_keys = {};
  lock_step = LockStep::none;
  apply_input();
}

void CpcCoreMachine::run_frame() {
  CpcMachine& m = *machine;
  const bool scanned = m.frame_count >= first_ready_frame && m.rows_scanned_last_frame == all_rows;
  start_up.watch(scanned, start_up_limit);
  if (typist.idle()) {
    lock_step = LockStep::none;
    if (!typing_keys.key1.empty() || !typing_keys.key2.empty()) {
      typing_keys = {};
      apply_input();
    }
  } else {
    // A waiting text has only the start to wait for. Then the firmware's keyboard scans pace
    // each key: it files a key the first scan sees down, if its key buffer has room, and
    // counts a key up only after two scans saw it up; one more scan covers a scan that ran
    // across the change. A key goes down only once something waits for one (a prompt
    // flushes the keys typed before it), and while the disk or tape works no scan runs.
    // A lock key pressed first holds the typist's key back until it is its turn.
    const KeyReader reader = key_reader(m.key_count_address != 0 && unpolled_frames == 0);
    KeyboardFacts keyboard;
    keyboard.unknown = reader == KeyReader::counts;
    keyboard.rom_waits = reader == KeyReader::rom;
    keyboard.busy = reader == KeyReader::busy;
    std::copy_n(m.key_matrix.begin(), 10, keyboard.held.begin());
    {
      // The program read the keys held (or with none held, those let go) or, reading
      // others, did not.
      if (held_rows_read(m, untested_frames < reader_memory, let_go_keys)) {
        keyboard.program_read.fill(0xFF);
      } else {
        for (std::size_t row = 0; row < 10; ++row) {
          keyboard.program_read[row] = static_cast<std::uint8_t>(~(keyboard.held[row] | let_go_keys[row]));
        }
      }
    }
    // A key filed and read already is taken: the Plus menu starts BASIC on its key at once,
    // and a key still held then would reach BASIC too.
    const bool taken = typed_scans >= scans_to_take || (typed_filed > 0 && m.keys_buffered() == 0);
    keyboard.taken = lock_step == LockStep::none && taken;
    keyboard.released = typed_scans >= scans_to_release;
    keyboard.ready = keyboard.released && m.keys_buffered() == 0 && typed_polls > 0;
    KeyCombo keys = typist.next_frame(start_up.ready(scanned, scanned), keyboard);
    if (reader == KeyReader::rom && keys != KeyCombo{}) {
      keys = through_locks(keys, taken);
    } else {
      lock_step = LockStep::none;
    }
    if (keys != typing_keys) {
      // The matrix still holds the keys going up; a shift let go after its key is not the key
      // the program looks for up.
      const auto going = std::span(m.key_matrix).first(10);
      if (plena::rows_with_keys(going) != 0 && !modifiers_alone(going)) let_go_keys = keys_asked_for(going);
      typed_scans = typed_polls = typed_filed = 0;
      m.keys_map_scan = m.keyboard_scans;
    }
    typing_keys = keys;
    apply_input();
  }

  m.watch_keys(!typist.idle());
  if (!m.keys_watched) unpolled_frames = 0;
  const std::uint32_t scans_before = m.keyboard_scans;
  const std::uint32_t polls_before = m.key_buffer_polls;
  const std::uint32_t filed_before = m.keys_filed;
  const std::uint32_t tests_before = m.key_tests;
  m.frame_done = false;
  while (!m.frame_done) {
    m.run();
    if (!m.frame_done && m.cpu.tstates - m.frame_start >= longest_frame) {
      m.settle_video();
      m.end_frame(m.cpu.tstates);
    }
  }

  typed_scans = std::min(typed_scans + (m.keyboard_scans - scans_before), scans_to_release);
  typed_polls = std::min<std::uint32_t>(typed_polls + (m.key_buffer_polls - polls_before), 1);
  typed_filed = std::min<std::uint32_t>(typed_filed + (m.keys_filed - filed_before), 1);
  if (m.keys_watched) {
    unpolled_frames = m.key_buffer_polls != polls_before ? 0 : std::min(unpolled_frames + 1, silence_frames);
  }
  unread_frames = m.program_rows_last_frame != 0 ? 0 : std::min(unread_frames + 1, reader_memory);
  untested_frames = m.key_tests != tests_before ? 0 : std::min(untested_frames + 1, reader_memory);
  if (m.tape_created) {
    m.tape_created = false;
    tape_file = media::MediaFile{sdk::request_medium_name(host, PLENA_MEDIA_TAPE, "cdt").value_or(""), "cdt", {}, 0};
  }
  if (answer_tape_prompt) {
    answer_prompt();
  }
  start_up.count_frame();
  fast_report.update(host, fast_loading());
}

KeyReader CpcCoreMachine::key_reader(bool polled) const {
  const CpcMachine& m = *machine;
  // The firmware's key manager asks for keys (the editor, INPUT, INKEY$): it files each key
  // its scan sees and hands it over from its buffer.
  // (Its interrupt scans the rows every frame it runs: a poll seen before a snapshot that
  // stopped both is not one.)
  if (polled && m.rows_scanned_last_frame != 0) return KeyReader::rom;
  // A tape or a disk at work comes back to the key manager once done, and a key pressed
  // meanwhile would break a load.
  if (m.tape_motor_running() || disk_at_work()) return KeyReader::busy;
  // Machine code that reads the rows itself, with the interrupts on or off.
  if (unread_frames < reader_memory) return KeyReader::program;
  if (m.key_count_address == 0) return KeyReader::counts;
  // The firmware scans every frame and files keys, and nothing takes them: a program tests
  // the keys the scan leaves in the firmware's key map (BASIC's INKEY(n)). Once its buffer
  // is full the keys wait for whoever takes them, since a longer text would be lost.
  if (unpolled_frames >= silence_frames && m.rows_scanned_last_frame == all_rows && m.keys_buffered() < buffer_kept) {
    return KeyReader::program;
  }
  // No scan at all (the interrupts off, a program that never looks at the keys): nobody
  // reads them, and a run ending now says the machine never came to them.
  if (m.rows_scanned_last_frame == 0) return KeyReader::busy;
  return KeyReader::rom;
}

bool CpcCoreMachine::disk_at_work() const {
  const CpcMachine& m = *machine;
  if (!m.fdc) return false;
  const devices::Upd765Interface& disk = *m.fdc;
  const bool motor = disk.drive_a.motor_on || (disk.drive_b && disk.drive_b->motor_on);
  return motor && disk.accessed && m.cpu.tstates < disk.last_access_at + disk_busy_tstates;
}

KeyCombo CpcCoreMachine::through_locks(const KeyCombo& wanted, bool taken) {
  const CpcMachine& m = *machine;
  switch (lock_step) {
    case LockStep::pressing:
      if (!taken) return lock_keys;
      lock_step = LockStep::releasing;
      return {};
    case LockStep::releasing:
      // The lock changes when the firmware reads the key, before it asks for the next.
      if (typed_scans < scans_to_release || m.keys_buffered() != 0 || m.polls_since_filed == 0) return {};
      lock_step = LockStep::none;
      break;
    case LockStep::none:
      // A key already down stays as it went down.
      if (typing_keys != KeyCombo{}) return wanted;
      break;
  }
  const KeyCombo lock = lock_in_the_way(wanted, m.key_locks());
  if (lock == KeyCombo{}) return wanted;
  lock_step = LockStep::pressing;
  lock_keys = lock;
  return lock;
}

void CpcCoreMachine::answer_prompt() {
  const CpcMachine& m = *machine;
  const TapePlayer& tape = m.tape;
  if (!tape.inserted) {
    answer_tape_prompt = false;
    return;
  }
  bool header_ahead = false;
  // A block still in its pilot tone can be read whole, as the read trap does: the motor
  // runs on for a moment after a trapped record and starts the next block.
  for (std::uint64_t index = tape.phase >= TapePhase::data ? tape.block + 1 : tape.block; index < tape.blocks.size();
       ++index) {
    const auto* block = std::get_if<media::DataBlock>(&tape.blocks[index]);
    if (block != nullptr && !block->data.empty() && block->data[0] == firmware_header) {
      header_ahead = true;
      break;
    }
  }
  if (!header_ahead) {
    answer_tape_prompt = false;
    return;
  }
  const bool waiting = (m.ppi.control & 0x08) == 0 && (m.ppi.latch_c & 0x10) == 0 && m.gate_array.lower_rom_enabled &&
                       m.cpu.pc <= 0x3FFF && m.rows_scanned_last_frame == all_rows && typist.idle();
  if (!waiting) {
    tape_prompt_frames = 0;
    return;
  }
  if (++tape_prompt_frames < prompt_frames) {
    return;
  }
  tape_prompt_frames = 0;
  if (keyboard_layout == nullptr) {
    return;
  }
  auto enter = split_boot_keys("\n", *keyboard_layout);
  if (enter && !enter->empty()) {
    start_up.start_boot(typist, std::move(*enter), TypistStart::now);
  }
}

bool CpcCoreMachine::fast_loading() const {
  const CpcMachine& m = *machine;
  if (tape_fast_load && (m.tape.playing || (!typist.idle() && start_up.origin == TypingOrigin::boot_keys))) {
    return true;
  }
  return disk_fast_load && disk_at_work();
}

void CpcCoreMachine::run_ticks(std::uint64_t ticks) {
  const std::uint64_t target = machine->cpu.tstates + ticks;
  bool ran = false;
  while (machine->cpu.tstates < target) {
    machine->run();
    ran = true;
  }
  if (ran) machine->settle_video();
}

plena_video_frame CpcCoreMachine::video() const {
  return plena_video_frame{machine->front_frame.data(),
                           frame_width,
                           frame_height,
                           frame_width * 4,
                           PLENA_PIXEL_XRGB8888,
                           config.aspect_ratio * frame_width / frame_height};
}

plena_audio_buffer CpcCoreMachine::audio() const {
  const std::uint32_t channels = machine->ay.stereo() != 0 ? 2 : 1;
  const auto& samples = machine->audio_samples;
  return plena_audio_buffer{samples.data(), static_cast<std::uint32_t>(samples.size() / channels), channels,
                            sample_rate};
}

sdk::Result<plena_memory_view> CpcCoreMachine::memory(std::uint32_t kind) {
  if (kind != PLENA_MEMORY_SYSTEM_RAM) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::only_system_ram)});
  }
  const std::span<std::uint8_t> ram = machine->ram();
  return plena_memory_view{ram.data(), ram.size()};
}

sdk::Result<std::uint8_t> CpcCoreMachine::peek(std::uint32_t address) const {
  if (address > 0xFFFF) {
    return std::unexpected(invalid(std::string(sdk::msg::peek_beyond)));
  }
  return machine->peek(static_cast<std::uint16_t>(address));
}

sdk::Result<void> CpcCoreMachine::poke(std::uint32_t address, std::uint8_t value) {
  if (address > 0xFFFF) {
    return std::unexpected(invalid(std::string(msg::poke_beyond)));
  }
  CpcMachine& m = *machine;
  if (m.asic_page_mapped && (address & 0xC000) == 0x4000) {
    m.write_asic(address & 0x3FFF, value);
  } else {
    m.memory[m.write_offset[address >> 14] + (address & 0x3FFF)] = value;
  }
  return {};
}

void CpcCoreMachine::trace(plena_trace_fn fn, void* user) {
  trace_output.fn = fn;
  trace_output.user = user;
  machine->cpu.trace_hook = fn != nullptr ? &trace_hook : nullptr;
  machine->cpu.trace_user = fn != nullptr ? this : nullptr;
}

std::string CpcCoreMachine::registers() const {
  return sdk::registers_document(machine->cpu, machine->frame_count, machine->cpu.tstates - machine->frame_start);
}

}  // namespace plena::cores::cpc
