#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

// A small ZX81 ROM that drives the picture the way the machine expects: a vertical sync of
// over 1000 T-states, blank lines counted by halting for the line generator's NMIs, then 24
// rows of 8 scan lines run from the display file at 0x4400 with I = 0x1E, each line ended by
// the INT that R raises one halt cycle after the line's HALT. Every display line takes the
// 207 T-states of a line pulse, so the characters stay in one column and the line counter
// steps between two lines. Its character set at 0x1E00 is made by the test (char_row).
namespace plena::test {

inline constexpr std::uint16_t zx81_display_file = 0x4400;

// The pattern of row r of character code k; code 0 is a blank.
inline std::uint8_t zx81_char_row(unsigned k, unsigned r) {
  return k == 0 ? 0 : static_cast<std::uint8_t>((k * 37 + r * 11 + 1) ^ (r << 5));
}

inline std::string zx81_display_rom_source() {
  std::string source = R"(
        org 0
        di
        ld sp, 0x8000
        ld a, 0x1E
        ld i, a
        im 1
        jp frame

        org 0x38            ; the end of a display line: 63 T-states on either path
        dec c
        jp nz, same_row
        pop hl              ; the next row starts after the HALT
        dec b
        ret z
        set 3, c
go:     ld r, a
        ei
        jp (hl)
same_row:
        pop de
        ret z
        jr go

        org 0x66
        retn

frame:  out (0xFD), a       ; generator off
        in a, (0xFE)        ; vertical sync starts
        ld b, 80
sync:   djnz sync
        out (0xFE), a       ; sync ends, generator on
        ld hl, 0xC401
        ld a, 0xDD
        ld de, bottom
        push de
        ld e, 55
top:    halt
        dec e
        jr nz, top
        out (0xFD), a       ; generator off; the 56th pulse passes in the delay
        ld b, 11
delay:  djnz delay
        nop
        nop
        nop
        nop
        nop
        nop
        ld bc, 0x1808       ; 24 rows of 8 lines
        ld r, a
        ei
        jp (hl)
bottom: out (0xFE), a       ; generator on
        ld e, 56
blank:  halt
        dec e
        jr nz, blank
        jp frame

        org 0x1E00
)";
  for (unsigned k = 0; k < 64; ++k) {
    source += "        db ";
    for (unsigned r = 0; r < 8; ++r) source += fmt::format("{}{}", r == 0 ? "" : ", ", zx81_char_row(k, r));
    source += '\n';
  }
  return source;
}

// A display file of 24 full lines at 0x4400 as RAM bytes from 0x4000.
inline void write_zx81_display_file(std::vector<std::uint8_t>& ram, const std::vector<std::uint8_t>& codes) {
  std::size_t at = zx81_display_file - 0x4000;
  ram.at(at++) = 0x76;
  for (unsigned row = 0; row < 24; ++row) {
    for (unsigned column = 0; column < 32; ++column) ram.at(at++) = codes[(row * 32 + column) % codes.size()];
    ram.at(at++) = 0x76;
  }
}

}  // namespace plena::test
