#pragma once
// A cartridge that reads the keyboard rows itself, never the BIOS's key buffer, and echoes
// each key that goes down as the character it makes: to memory from 0xC000 (a 0 after
// the last) and to the screen of SCREEN 1 from its top left corner. It reads the rows
// either through the PPI with the interrupts off for good, or through the BIOS's SNSMAT
// with them on, as games do; or, as BASIC does, it takes the characters from the BIOS's
// key buffer with CHGET. The characters come from the keyboard layout's own table,
// RETURN as 0x7F, a character of the font that nothing typed shows. Also the generated
// texts the typing tests feed such programs, and their seeds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "cores/msx/cbios_machines.hpp"
#include "defs/keyboard_layout.hpp"
#include "support/shipped_definition.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx::test {

enum class RowReading { ppi_interrupts_off, snsmat_interrupts_on, ppi_shift_first, bios_chget, ppi_every_few_frames };

inline const char* reading_name(RowReading reading) {
  switch (reading) {
    case RowReading::ppi_interrupts_off: return "PPI, interrupts off";
    case RowReading::snsmat_interrupts_on: return "SNSMAT, interrupts on";
    case RowReading::ppi_shift_first: return "PPI, interrupts off, SHIFT's row first";
    case RowReading::bios_chget: return "the BIOS's CHGET, as BASIC's INKEY$ and INPUT take keys";
    case RowReading::ppi_every_few_frames: return "PPI, interrupts off, every few frames";
  }
  return "";
}

inline constexpr std::uint16_t echoed_text = 0xC000;
inline constexpr char echoed_return = 0x7F;

// Two bytes a key, by key number: the character the key makes alone and with SHIFT, 0 for
// none (SHIFT itself, keys without characters).
inline std::string echo_table(const KeyboardLayout& layout) {
  std::vector<int> table(layout.rows * 8 * 2, 0);
  for (const LayoutCharacter& c : layout.characters) {
    const bool shifted = c.first_key == "shift" && !c.second_key.empty();
    if (!shifted && !c.second_key.empty()) continue;
    const auto key = find_key_index(layout, shifted ? c.second_key : c.first_key);
    if (!key || 2 * *key + 1 >= table.size()) continue;
    table[2 * *key + (shifted ? 1 : 0)] = c.code_point == '\n' ? echoed_return : static_cast<int>(c.code_point);
  }
  std::string lines;
  for (std::size_t at = 0; at < table.size(); at += 16) {
    lines += "  db ";
    for (std::size_t i = at; i < at + 16 && i < table.size(); ++i)
      lines += fmt::format("{}{}", i == at ? "" : ",", table[i]);
    lines += "\n";
  }
  return lines;
}

// The cartridge's header and its start: SCREEN 1 (INIT32), the screen's first place and an
// empty text echoed.
inline std::string echo_start() {
  return fmt::format(R"(  org 4000h
  db 41h,42h
  dw start
  ds 12,0
start:
  call 006Fh
  ld hl,(0F3BDh)
  ld (vram),hl
  ld hl,{}
  ld (hl),0
  ld (ptr),hl
)",
                     echoed_text);
}

// Stores the character in A after the text echoed so far and writes it to the screen at
// the next place, with the interrupts off (the BIOS's interrupt reads the VDP's status).
inline constexpr std::string_view echo_character = R"(  ld hl,(ptr)
  ld (hl),a
  inc hl
  ld (hl),0
  ld (ptr),hl
  ld e,a
  ld hl,(vram)
  di
  ld a,l
  out (99h),a
  ld a,h
  and 3Fh
  or 40h
  out (99h),a
  ld a,e
  out (98h),a
)";

// The cartridge's Z80 source for a reader of the BIOS's key buffer: each character CHGET
// hands over, with the interrupts on and the BIOS's own scan filing the keys.
inline std::string chget_echo_source() {
  return fmt::format(R"(
ptr equ 0E020h
vram equ 0E022h
{start}  ei
next:
  call 009Fh
  cp 0Dh
  jr nz,keep
  ld a,{enter}
keep:
{show}  ei
  inc hl
  ld (vram),hl
  jr next
)",
                     fmt::arg("start", echo_start()), fmt::arg("enter", static_cast<int>(echoed_return)),
                     fmt::arg("show", echo_character));
}

// The cartridge's Z80 source: a key counts once, on the scan that first finds it down;
// SHIFT counts as held when that scan finds it down too, or when read first, before the
// rows, finds it down. Read every few frames, a scan waits for the VDP's frame flag
// `pause_frames` times first.
inline std::string echo_source(const KeyboardLayout& layout, RowReading reading, unsigned pause_frames) {
  if (reading == RowReading::bios_chget) return chget_echo_source();
  const bool ppi = reading != RowReading::snsmat_interrupts_on;
  const bool shift_first = reading == RowReading::ppi_shift_first;
  const std::string pause =
      reading == RowReading::ppi_every_few_frames
          ? fmt::format("  ld b,{}\nframe:\n  in a,(99h)\n  and 80h\n  jr z,frame\n  djnz frame\n", pause_frames)
          : "";
  const std::string read_row = ppi ? "  in a,(0AAh)\n  and 0F0h\n  or c\n  out (0AAh),a\n  in a,(0A9h)\n"
                                   : "  push bc\n  push hl\n  ld a,c\n  call 0141h\n  pop hl\n  pop bc\n";
  return fmt::format(
      R"(
rows equ {rows}
prev equ 0E000h
cur equ 0E010h
ptr equ 0E020h
vram equ 0E022h
shift equ 0E024h
{start}  ld hl,prev
  ld b,rows
clear:
  ld (hl),0FFh
  inc hl
  djnz clear
{interrupts}
scan:
{pause}{shift_before}  ld hl,cur
  ld c,0
row:
{read_row}  ld (hl),a
  inc hl
  inc c
  ld a,c
  cp rows
  jr nz,row
{shift_after}  ld hl,prev
  ld de,cur
  ld c,0
events:
  ld a,(de)
  ld b,a
  cpl
  and (hl)
  ld (hl),b
  push hl
  push de
  call keys
  pop de
  pop hl
  inc hl
  inc de
  inc c
  ld a,c
  cp rows
  jr nz,events
  jr scan
keys:
  ld e,a
  ld b,0
bit_loop:
  srl e
  call c,emit
  inc b
  ld a,b
  cp 8
  jr nz,bit_loop
  ret
emit:
  push bc
  push de
  ld a,c
  add a,a
  add a,a
  add a,a
  add a,b
  ld l,a
  ld h,0
  add hl,hl
  ld de,table
  add hl,de
  ld a,(shift)
  ld e,a
  ld d,0
  add hl,de
  ld a,(hl)
  or a
  jr z,done
{show}{after_write}
  inc hl
  ld (vram),hl
done:
  pop de
  pop bc
  ret
table:
{table})",
      fmt::arg("rows", static_cast<int>(layout.rows)), fmt::arg("start", echo_start()),
      fmt::arg("show", echo_character), fmt::arg("interrupts", ppi ? "  di" : "  ei"), fmt::arg("read_row", read_row),
      fmt::arg("pause", pause), fmt::arg("after_write", ppi ? "" : "  ei"), fmt::arg("table", echo_table(layout)),
      fmt::arg("shift_before", shift_first ? "  ld c,6\n" + read_row + "  cpl\n  and 1\n  ld (shift),a\n" : ""),
      fmt::arg("shift_after", shift_first ? "" : "  ld a,(cur+6)\n  cpl\n  and 1\n  ld (shift),a\n"));
}

// The 16 KB cartridge image, or the assembler's complaint.
inline std::expected<std::vector<std::uint8_t>, std::string> echo_cartridge(const KeyboardLayout& layout,
                                                                            RowReading reading,
                                                                            unsigned pause_frames = 4) {
  auto image = plena::test::assemble_z80(echo_source(layout, reading, pause_frames));
  if (!image) return std::unexpected(image.error());
  std::vector<std::uint8_t> rom(image->begin() + std::min<std::size_t>(image->size(), 0x4000), image->end());
  rom.resize(0x4000, 0xFF);
  return rom;
}

// The cartridge for a shipped model's keyboard.
inline std::expected<std::vector<std::uint8_t>, std::string> echo_cartridge(const char* model, RowReading reading,
                                                                            unsigned pause_frames = 4) {
  const nlohmann::json& definition = plena::test::shipped_definition(model);
  return echo_cartridge(*find_keyboard_layout(definition["input"]["keyboard"].get<std::string>()), reading,
                        pause_frames);
}

// What the cartridge echoes for a typed text.
inline std::string as_echoed(std::string text) {
  for (char& c : text) {
    if (c == '\n') c = echoed_return;
  }
  return text;
}

// What the cartridge echoed so far, read with `peek` (a byte of the machine's memory).
template <typename Peek>
std::string echoed_in(const Peek& peek) {
  std::string text;
  for (std::uint16_t address = echoed_text; address < 0xE000 && peek(address) != 0; ++address)
    text += static_cast<char>(peek(address));
  return text;
}

// The seeds every run tries; PLENUMBRA_TYPING_SEEDS=<n> tries n more from the first one
// after them, for a long run by hand.
inline std::vector<std::uint32_t> typing_seeds() {
  std::vector<std::uint32_t> list = {1, 2};
  if (const char* more = std::getenv("PLENUMBRA_TYPING_SEEDS")) {
    const unsigned long count = std::strtoul(more, nullptr, 10);
    for (unsigned long i = 0; i < count; ++i) list.push_back(static_cast<std::uint32_t>(1000 + i));
  }
  return list;
}

// A text of every printable character and RETURN, keys repeated and SHIFT changing from
// one key to the next among them, as a person types at a game's prompt.
inline std::string echo_text(std::mt19937& random, std::size_t length) {
  std::string text;
  while (text.size() < length) {
    const auto pick = random() % 16;
    if (pick == 0) {
      text += '\n';
    } else if (pick == 1 && !text.empty()) {
      text += text.back();
    } else {
      text += static_cast<char>(' ' + random() % 95);
    }
  }
  return text;
}

// What one seed types: on which model, read which way, and the text; `name` says all three
// for a failure.
struct EchoRun {
  const char* model;
  RowReading reading;
  std::string text;
  std::string name;
};

inline EchoRun echo_run(std::uint32_t seed) {
  std::mt19937 random(seed);
  const char* model = msx_models[random() % msx_models.size()];
  constexpr RowReading readings[] = {RowReading::ppi_interrupts_off, RowReading::snsmat_interrupts_on,
                                     RowReading::ppi_shift_first, RowReading::bios_chget};
  const RowReading reading = readings[random() % std::size(readings)];
  // Built in place: GCC 12 warns wrongly on a generated string moved into a member.
  EchoRun run{model, reading, echo_text(random, 20 + random() % 60), {}};
  run.name = fmt::format("seed {}, {}, {}: {}", seed, run.model, reading_name(run.reading), run.text);
  return run;
}

}  // namespace plena::cores::msx::test
