#include <algorithm>

#include <fmt/format.h>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"
#include "devices/typing_status.hpp"
#include "sdk/port_options.hpp"

namespace plena::cores::msx {

namespace {

// Typed text holds each key for 3 frames with at least 3 released frames before it.
constexpr std::uint32_t typed_hold_frames = 3;
constexpr std::uint32_t typed_min_wait = 3;

// The BIOS system variables its keyboard interrupt and CHGET share, at the same addresses
// in every MSX BIOS: the rows the last scan read (NEWKEY, a bit 0 for a key down), the key
// buffer with its put and get pointers, the CAPS lock and the interrupt count (JIFFY).
constexpr std::uint16_t scanned_rows = 0xFBE5;
constexpr std::size_t scanned_row_count = 11;
constexpr std::uint16_t key_buffer = 0xFBF0;
constexpr std::uint16_t key_buffer_end = 0xFC18;
constexpr std::uint16_t put_pointer = 0xF3F8;
constexpr std::uint16_t get_pointer = 0xF3FA;
constexpr std::uint16_t caps_lock = 0xFCAB;
constexpr std::uint16_t jiffy = 0xFC9E;

std::uint16_t word_at(const MsxMachine& m, std::uint16_t address) {
  return static_cast<std::uint16_t>(m.peek(address) | m.peek(static_cast<std::uint16_t>(address + 1)) << 8);
}

bool in_key_buffer(std::uint16_t pointer) { return pointer >= key_buffer && pointer < key_buffer_end; }

// A letter typed with CAPS on comes out in the other case: the shift goes the other way.
KeyCombo with_caps(KeyCombo keys) {
  const std::string_view key = keys.main_key();
  if (key.size() != 1 || key[0] < 'a' || key[0] > 'z') return keys;
  if (keys.key1 == "shift") return KeyCombo{key, {}};
  if (keys.key2.empty()) return KeyCombo{"shift", key};
  return keys;
}

}  // namespace

void MsxCoreMachine::apply_input() {
  sdk::KeySet keys{};
  if (!start_up.typing_text(typist)) {
    keys = host_keys;
  }
  if (keyboard != nullptr) {
    for (std::string_view name : typed_keys) {
      sdk::press_key_name(keys, *keyboard, name);
    }
  }
  machine->joystick_lines.fill(0);
  const std::vector<const JoystickDevice*>& devices = config.input.joysticks;
  for (std::size_t port = 0; port < devices.size() && port < port_states.size(); ++port) {
    const JoystickDevice* device = devices[port];
    if (device == nullptr) {
      continue;
    }
    const std::uint64_t bits = port_states[port];
    if (device->kind == JoystickKind::keys) {
      if (keyboard != nullptr) {
        sdk::press_joystick_keys(*device, static_cast<std::uint32_t>(bits), keyboard->keys, keys);
      }
    } else if (device->kind == JoystickKind::io_port && port < machine->joystick_lines.size()) {
      std::uint8_t line = 0;
      for (std::size_t b = 0; b < joystick_control_count; ++b) {
        if (((bits >> b) & 1) != 0) {
          line |= device->bits[b];
        }
      }
      machine->joystick_lines[port] = line & 0x3F;
    }
  }
  machine->rows.fill(0);
  if (keyboard != nullptr) {
    sdk::key_set_to_rows(keys, *keyboard, machine->rows);
  }
}

std::span<const plena_input_device> MsxCoreMachine::input_devices() {
  return sdk::list_input_devices(config.input, device_list);
}

sdk::Result<void> MsxCoreMachine::set_input(std::uint32_t port, const plena_input_state& state) {
  if (port == 0) {
    std::copy(std::begin(state.keys), std::end(state.keys), host_keys.begin());
  } else {
    if (port - 1 >= port_states.size()) {
      return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_port, port)});
    }
    port_states[port - 1] = state.buttons;
  }
  apply_input();
  return {};
}

sdk::Result<void> MsxCoreMachine::type_text(std::string_view text) {
  KeySequence sequence = text_to_keys(text, *keyboard);
  if (sequence.keys.empty()) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::nothing_typable)});
  }
  if (sequence.skipped > 0) {
    sdk::send_log(host, PLENA_LOG_WARN, fmt::format(msg::characters_skipped, sequence.skipped));
  }
  // The text takes the place of the content's start-up lines still to come; given while the
  // BIOS starts, it waits for the BIOS to ask for keys as they would, since keys pressed
  // before then are lost.
  boot_lines.clear();
  boot_next = 0;
  start_up.start_text(typist, hold_keys(sequence.keys, typed_hold_frames, typed_min_wait), start_up.starting);
  return {};
}

std::string MsxCoreMachine::typing_status() const {
  const bool at_work = machine != nullptr && machine->tape.playing;
  return write_typing_status(text_status(start_up, typist, keyboard, at_work)).dump();
}

void MsxCoreMachine::typing_stop() {
  start_up.stop_text(typist);
  typed_keys = {};
  apply_input();
}

void MsxCoreMachine::cancel_typing() {
  typist.stop();
  typed_keys = {};
  boot_lines.clear();
  boot_next = 0;
  apply_input();
}

KeyboardFacts MsxCoreMachine::keyboard_facts() const {
  const MsxMachine& m = *machine;
  const std::uint16_t put = word_at(m, put_pointer);
  const std::uint16_t get = word_at(m, get_pointer);
  KeyboardFacts facts;
  // The BIOS interrupt scans the rows into NEWKEY (every frame or every third) and puts the
  // character of a key that went down into the key buffer at once; CHGET takes characters
  // from the buffer. Its buffer is in use while the interrupt runs and whoever reads it
  // keeps it empty or took a key from it during the frame, or the BIOS came to its input
  // hook: a program that reads the rows itself leaves the keys the BIOS filed there.
  const bool in_buffer = in_key_buffer(put) && in_key_buffer(get);
  facts.rom_waits = prompted || (in_buffer && interrupt_counted && (put == get || get_moved));
  // A tape or a disk at work: the BIOS comes back to its buffer once done, and the tape
  // routines read the rows only for STOP.
  facts.busy = m.tape.playing || (m.disk != nullptr && m.disk->motor_on());
  // Rows read through the PPI outside the BIOS's scan: by the program's own routine or
  // through SNSMAT.
  facts.program_read = plena::whole_rows(m.program_rows_read_last, scanned_row_count);
  // Every MSX BIOS keeps its keyboard's variables at the same addresses: only a main ROM that
  // is none leaves nobody telling who reads. With one, a frame where neither the BIOS nor a
  // program read the keys (a game between two of its reads, its interrupts off) is a frame
  // nothing read.
  facts.unknown = !m.bios_known;
  if (keyboard != nullptr) {
    sdk::KeySet held{};
    for (std::string_view name : typed_keys) sdk::press_key_name(held, *keyboard, name);
    sdk::key_set_to_rows(held, *keyboard, facts.held);
  }
  // The BIOS's handshake, from NEWKEY: a key that makes a character moved the put pointer;
  // one that makes none was seen down. Every row up is the release seen.
  bool up = true;
  bool seen = facts.held != KeyBits{};
  for (std::size_t row = 0; row < scanned_row_count; ++row) {
    const auto down = static_cast<std::uint8_t>(~m.peek(static_cast<std::uint16_t>(scanned_rows + row)));
    up = up && down == 0;
    seen = seen && (down & facts.held[row]) == facts.held[row];
  }
  facts.released = up;
  facts.taken = put != typed_put || seen;
  facts.ready = up && put == get;
  return facts;
}

void MsxCoreMachine::typist_step() {
  // The BIOS takes start-up lines at once: the core starts each at a new prompt.
  KeyCombo keys =
      typist.next_frame(start_up.ready(true, machine->prompts > 0 || program_reads_keys()), keyboard_facts());
  // The BIOS reads CAPS for each letter as it makes the character.
  if (typist.reader() == KeyReader::rom && machine->peek(caps_lock) != 0) keys = with_caps(keys);
  const bool pressed = !keys.key1.empty() || !keys.key2.empty();
  if (pressed && typed_keys[0].empty() && typed_keys[1].empty()) typed_put = word_at(*machine, put_pointer);
  typed_keys = {keys.key1, keys.key2};
  apply_input();
}

void MsxCoreMachine::watch_keyboard() {
  const MsxMachine& m = *machine;
  const std::uint16_t count = word_at(m, jiffy);
  interrupt_counted = count != last_jiffy;
  last_jiffy = count;
  // Only a get pointer that moves past waiting keys is a key taken: the BIOS also sets it
  // when it starts or empties the buffer.
  const std::uint16_t put = word_at(m, put_pointer);
  const std::uint16_t get = word_at(m, get_pointer);
  get_moved = get != last_get && last_get != last_put && in_key_buffer(get);
  prompted = m.prompts != last_prompts;
  last_prompts = m.prompts;
  last_put = put;
  last_get = get;
}

void MsxCoreMachine::forget_readers() {
  get_moved = false;
  prompted = false;
  read_key_pointers();
}

void MsxCoreMachine::read_key_pointers() {
  last_jiffy = word_at(*machine, jiffy);
  last_put = word_at(*machine, put_pointer);
  last_get = word_at(*machine, get_pointer);
  last_prompts = machine->prompts;
}

}  // namespace plena::cores::msx
