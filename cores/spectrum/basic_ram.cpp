/*
 * Maps Spectrum addresses to offsets in the core's RAM, and uses them to read and patch BASIC's
 * memory and to tell the typer what state the ROM is in. Program and edit-line bytes go through
 * basic_ram_offset, system variables through sysvar_offset; both give nullopt where the machine
 * has no such RAM. observe() takes a snapshot of flags, prompt, start menu and edit line, and
 * typer_input() passes it on together with the key state and a callable that fetches the program.
 */
#include "cores/spectrum/spectrum_core_machine.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::uint16_t sysvar_err_nr = 0x5C3A;
constexpr std::uint16_t sysvar_flags = 0x5C3B;
constexpr std::uint16_t sysvar_mode = 0x5C41;
constexpr std::uint16_t sysvar_e_line = 0x5C59;
constexpr std::uint16_t sysvar_k_cur = 0x5C5B;
constexpr std::uint16_t sysvar_flags2 = 0x5C6A;
constexpr std::uint16_t sysvar_vars = 0x5C4B;
constexpr std::uint16_t sysvar_prog = 0x5C53;
constexpr std::uint32_t editor_bank = 7;
constexpr std::uint32_t editor_flags_offset = 0x2C0D;
constexpr std::uint32_t menu_item_offset = 0x2C0C;
constexpr std::uint64_t longest_edit_line = 16384;
constexpr std::uint16_t sysvar_kstate = 0x5C00;

}  // namespace

// The program area sits at fixed banks whatever is paged: the 48K's RAM from 0x4000, or
// banks 5, 2 and 0 on the machines with paged RAM.
std::optional<std::uint64_t> SpectrumCoreMachine::basic_ram_offset(std::uint32_t address) const {
  if (address < 0x4000 || address > 0xFFFF) return std::nullopt;
  std::uint64_t offset = address - 0x4000u;
  if (machine.ram_banks >= 4) {
    // Indexed by 16K window: 0x8000 >> 14 is 2, so entry 1 picks bank 2 and the offset becomes 2 *
    // 0x4000 = 0x8000. The range check above keeps the index between 0 and 2.
    static constexpr std::array<std::uint64_t, 3> banks{5, 2, 0};
    offset = banks[(address >> 14) - 1] * 0x4000 + (address & 0x3FFF);
  }
  // With a single bank, 0x8000 gives offset 0x4000, which is already past the RAM.
  if (offset >= static_cast<std::uint64_t>(machine.ram_banks) * 0x4000) return std::nullopt;
  return offset;
}

// All or nothing: one address without RAM discards the bytes gathered so far. `end` is exclusive,
// and an empty or reversed range counts as success with no bytes.
std::optional<std::vector<std::uint8_t>> SpectrumCoreMachine::read_ram(std::uint32_t first, std::uint32_t end) const {
  std::vector<std::uint8_t> bytes;
  if (end <= first) return bytes;
  bytes.reserve(end - first);
  for (std::uint32_t address = first; address < end; ++address) {
    const auto offset = basic_ram_offset(address);
    if (!offset) return std::nullopt;
    bytes.push_back(machine.memory[machine.ram_offset + *offset]);
  }
  return bytes;
}

void SpectrumCoreMachine::poke_ram(std::uint32_t address, std::uint8_t value) {
  if (const auto offset = basic_ram_offset(address)) machine.memory[machine.ram_offset + *offset] = value;
}

std::optional<std::uint64_t> SpectrumCoreMachine::sysvar_offset(std::uint32_t address) const {
  // 0x14000 is where bank 5 starts. An address below 0x4000 would wrap or land in another bank
  // here, so the next line tests the address as well as the offset.
  const std::uint64_t offset = (machine.ram_banks <= 3 ? 0 : 0x14000) + address - 0x4000;
  if (address < 0x4000 || offset >= static_cast<std::uint64_t>(machine.ram_banks) * 0x4000) return std::nullopt;
  return offset;
}

// Stores the low byte first. Each byte is translated separately, and one without RAM behind it is
// dropped silently.
void SpectrumCoreMachine::set_sysvar(std::uint16_t address, std::uint16_t value) {
  for (std::uint32_t i = 0; i < 2; ++i) {
    if (const auto offset = sysvar_offset(address + i)) {
      machine.memory[machine.ram_offset + *offset] = static_cast<std::uint8_t>(value >> (8 * i));
    }
  }
}

std::optional<std::uint16_t> SpectrumCoreMachine::sysvar(std::uint16_t address) const {
  const auto low = sysvar_offset(address);
  const auto high = sysvar_offset(address + 1u);
  if (!low || !high) return std::nullopt;
  return static_cast<std::uint16_t>(machine.memory[machine.ram_offset + *low] |
                                    machine.memory[machine.ram_offset + *high] << 8);
}

// Moves a pointer along with the edit line. Values below the old start stay put; others keep their
// distance from it: with the start going from 0x5D00 to 0x5D10, 0x5D04 becomes 0x5D14.
void SpectrumCoreMachine::relocate_sysvar(std::uint16_t address, std::uint16_t old_e_line, std::uint16_t new_e_line) {
  const auto value = sysvar(address);
  if (!value || *value < old_e_line) return;
  set_sysvar(address, static_cast<std::uint16_t>(*value - old_e_line + new_e_line));
}

bool SpectrumCoreMachine::editor128() const {
  return basic_dialect == BasicDialect::basic128 && (machine.peek(sysvar_flags) & 0x10) != 0;
}

bool SpectrumCoreMachine::start_menu_shown() const {
  // The bank count has to be tested before the read below, which indexes bank 7 directly.
  return editor128() && machine.paged_basic_rom() == 0u && machine.ram_banks >= 8 &&
         (machine.memory[machine.ram_offset + editor_bank * 0x4000 + editor_flags_offset] & 0x02) != 0;
}

bool SpectrumCoreMachine::rom_awaits_key() const {
  return rom_waits_for_key(machine.cpu.pc, machine.cpu.hl,
                           [this](std::uint16_t address) { return machine.peek(address); });
}

TyperObservation SpectrumCoreMachine::observe() const {
  TyperObservation seen;
  seen.mode = machine.peek(sysvar_mode);
  seen.flags = machine.peek(sysvar_flags);
  seen.flags2 = machine.peek(sysvar_flags2);
  seen.err_nr = machine.peek(sysvar_err_nr);
  seen.editor128 = editor128();
  seen.at_prompt = at_basic_prompt(seen.editor128);
  if (start_menu_shown()) {
    seen.editor_byte = machine.memory[machine.ram_offset + editor_bank * 0x4000 + menu_item_offset];
    seen.editor_byte_valid = true;
  }
  // These sizes have no bank 5 to hold the system variables, so the edit-line fields keep their
  // defaults.
  if (machine.ram_banks == 0 || machine.ram_banks == 4 || machine.ram_banks == 5) return seen;
  const auto e_line = sysvar(sysvar_e_line);
  const auto k_cur = sysvar(sysvar_k_cur);
  if (!e_line || !k_cur) return seen;
  const auto byte_at = [this](std::uint32_t address) -> std::optional<std::uint8_t> {
    const auto offset = basic_ram_offset(address);
    if (!offset) return std::nullopt;
    return machine.memory[machine.ram_offset + *offset];
  };
  const auto first = byte_at(*e_line);
  seen.line_empty = first && *first == 0x0D;
  // A cursor before the line start gives 0 instead of a wrapped difference.
  seen.cursor = *k_cur > *e_line ? *k_cur - *e_line : 0;
  std::uint64_t length = 0;
  // Counts the bytes before ENTER. Running out of RAM keeps the count so far, while reaching the
  // 16384 limit without an ENTER reports 0.
  for (std::uint32_t address = *e_line;; ++address, ++length) {
    const auto byte = length < longest_edit_line ? byte_at(address) : std::nullopt;
    if (!byte) {
      length = length < longest_edit_line ? length : 0;
      break;
    }
    if (*byte == 0x0D) break;
  }
  seen.line_length = length;
  return seen;
}

SpectrumTyperInput SpectrumCoreMachine::typer_input() const {
  const TyperObservation seen = observe();
  SpectrumTyperInput in;
  in.mode = seen.mode;
  in.flags = seen.flags;
  in.flags2 = seen.flags2;
  in.err_nr = seen.err_nr;
  in.basic128 = seen.editor128;
  in.at_prompt = seen.at_prompt;
  in.edit_line_empty = seen.line_empty;
  in.cursor = seen.cursor;
  in.line_length = seen.line_length;
  in.menu_item = seen.editor_byte;
  in.menu_shown = seen.editor_byte_valid;
  in.key_awaited = rom_awaits_key();
  in.key_forgotten = rom_forgets_key(machine.cpu.pc, [this](std::uint16_t address) { return machine.peek(address); });
  for (std::uint16_t i = 0; i < in.kstate.size(); ++i) in.kstate[i] = machine.peek(sysvar_kstate + i);
  if (basic_typer.checking_line() && machine.ram_banks != 0 && machine.ram_banks != 4 && machine.ram_banks != 5) {
    // Nothing is copied until the typer calls this, so it sees the program as it is at that
    // moment. It captures `this` and must not outlive the core.
    in.program = [this]() -> std::optional<std::vector<std::uint8_t>> {
      const auto prog = sysvar(sysvar_prog);
      const auto vars = sysvar(sysvar_vars);
      // Equal pointers are valid and give an empty program.
      if (!prog || !vars || *prog > *vars) return std::nullopt;
      return read_ram(*prog, *vars);
    };
  }
  return in;
}

}  // namespace plena::cores::spectrum
