#include <algorithm>
#include <cstddef>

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
  apply_input();
  return {};
}

std::string CpcCoreMachine::typing_status() const {
  return write_typing_status(text_status(start_up, typist, keyboard_layout, tape_driven() || disk_at_work())).dump();
}

void CpcCoreMachine::typing_stop() {
  start_up.stop_text(typist);
  typing_keys = {};
  apply_input();
}

void CpcCoreMachine::run_frame() {
  CpcMachine& m = *machine;
  const bool scanned = m.frame_count >= first_ready_frame && m.rows_scanned_last_frame == all_rows;
  start_up.watch(scanned, start_up_limit);
  if (typist.idle()) {
    // The last key given up may still be found down in the key map, lagging its release.
    if (typist.late_read_possible()) typist.next_frame(false, keyboard_facts());
    if (!typing_keys.key1.empty() || !typing_keys.key2.empty()) {
      typing_keys = {};
      apply_input();
    }
  } else {
    // A waiting text has only the start to wait for. Then the firmware's keyboard scans pace
    // each key the key manager asks for: it files a key the first scan sees down, if its key
    // buffer has room, and counts a key up only after two scans saw it up; one more scan
    // covers a scan that ran across the change.
    const KeyCombo keys = typist.next_frame(start_up.ready(scanned, scanned), keyboard_facts());
    if (keys != typing_keys) {
      typed_scans = typed_polls = typed_filed = 0;
      m.keys_map_scan = m.keyboard_scans;
    }
    typing_keys = keys;
    apply_input();
  }

  m.watch_keys(!typist.idle() || typist.late_read_possible());
  const std::uint32_t scans_before = m.keyboard_scans;
  const std::uint32_t polls_before = m.key_buffer_polls;
  const std::uint32_t filed_before = m.keys_filed;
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
  polled_last_frame = m.keys_watched && m.key_buffer_polls != polls_before;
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

KeyboardFacts CpcCoreMachine::keyboard_facts() const {
  const CpcMachine& m = *machine;
  KeyboardFacts facts;
  // The firmware's key manager asked for a key (the editor, INPUT, INKEY$, a program's KM
  // READ CHAR) and found its buffer empty, while its interrupt scanned the rows: it files
  // each key the scan sees and hands it over from its buffer. (A poll seen before a
  // snapshot that stopped both is not one.)
  facts.rom_waits = polled_last_frame && m.rows_scanned_last_frame != 0;
  // A tape or a disk at work comes back to the key manager once done, and a key pressed
  // meanwhile would break a load or go by unscanned. The disk controller tells: at a
  // command, or a drive seeking.
  facts.busy = m.tape_motor_running() || disk_controller_busy();
  // Machine code reads whole rows through the PPI; a program asking the firmware for single
  // keys (KM TEST KEY, behind BASIC's INKEY(n)) reads those keys in the key map the scan
  // fills, once that map shows the keys now held.
  const KeyBits rows = plena::whole_rows(m.program_rows_last_frame, 10);
  for (std::size_t row = 0; row < m.keys_tested_last_frame.size(); ++row) {
    facts.program_read[row] = static_cast<std::uint8_t>(rows[row] | m.keys_tested_last_frame[row]);
    facts.program_read_behind[row] = m.keys_tested_behind_last_frame[row];
  }
  // A firmware of its own (a game cartridge), whose key buffer was not found: nothing tells
  // who reads the keys, on any frame.
  facts.unknown = m.key_count_address == 0;
  // The typist's keys, as the matrix holds them (before a host's or a joystick's).
  if (keyboard_layout != nullptr) {
    sdk::KeySet held{};
    sdk::press_key_name(held, *keyboard_layout, typing_keys.key1);
    sdk::press_key_name(held, *keyboard_layout, typing_keys.key2);
    sdk::key_set_to_rows(held, *keyboard_layout, facts.held);
  }
  // The key manager's handshake. A key filed and read already is taken: the Plus menu starts
  // BASIC on its key at once, and a key still held then would reach BASIC too.
  facts.taken = typed_taken();
  facts.released = typed_scans >= scans_to_release;
  facts.ready = facts.released && m.keys_buffered() == 0 && typed_polls > 0;
  // The key manager reads a key through its locks: a lock in the way is toggled first.
  if (facts.rom_waits) facts.mode_keys = lock_in_the_way(typist.keys_at_step(), m.key_locks());
  return facts;
}

bool CpcCoreMachine::typed_taken() const {
  return typed_scans >= scans_to_take || (typed_filed > 0 && machine->keys_buffered() == 0);
}

bool CpcCoreMachine::disk_controller_busy() const {
  if (!machine->fdc) return false;
  const auto& status = machine->fdc->fdc.main_status;
  return status.has(devices::Upd765::MainStatus::cb) || (status.bits & 0x0F) != 0;
}

bool CpcCoreMachine::disk_at_work() const {
  const CpcMachine& m = *machine;
  if (!m.fdc) return false;
  const devices::Upd765Interface& disk = *m.fdc;
  const bool motor = disk.drive_a.motor_on || (disk.drive_b && disk.drive_b->motor_on);
  return motor && disk.accessed && m.cpu.tstates < disk.last_access_at + disk_busy_tstates;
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
