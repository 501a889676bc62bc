#pragma once
// Keyboard reads in Z80 assembler that test programs share, as text for assemble_z80.
#include <string_view>

namespace plena::test {

// The rows of port 0xFE, five keys each, as the Spectrum, the ZX81 and the Ace have them:
// the number of the first key found down (from 1, row by row from bit 0) in E and A, Z when
// none is down. Uses BC, D, E and H; its labels start with "s".
inline constexpr std::string_view sinclair_row_scan = R"(
        ld bc,0xFEFE
        ld e,0
        ld d,1
srow:   in a,(c)
        ld h,5
sbit:   rra
        jr c,snone
        inc e
        dec e
        jr nz,snone
        ld e,d
snone:  inc d
        dec h
        jr nz,sbit
        rlc b
        jr c,srow
        ld a,e
        or a
        ret
)";

// The CPC's PPI set to read the keyboard rows: the sound chip's register 14 selected once,
// port A an input.
inline constexpr std::string_view cpc_keyboard_setup = R"(
        ld bc,0xf40e
        out (c),c
        ld bc,0xf6c0
        out (c),c
        ld bc,0xf600
        out (c),c
        ld bc,0xf792
        out (c),c
)";

}  // namespace plena::test
