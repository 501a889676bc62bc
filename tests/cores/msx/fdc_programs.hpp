#pragma once
// Pieces of the test programs that drive the disk interfaces through their registers.

#include <cstdint>
#include <string>

#include <fmt/format.h>

namespace plena::cores::msx::test {

// Interrupts off, the PPI set, pages 1 and 2 from slot 3 with `subslots` in its sub-slot
// register, and the stack at 0xF000.
inline std::string fdc_program_start(std::uint8_t subslots) {
  return fmt::format(R"(  di
  ld a,82h
  out (0ABh),a
  ld a,0CCh
  out (0A8h),a
  ld a,{:02X}h
  ld (0FFFFh),a
  ld sp,0F000h
)",
                     subslots);
}

// The WD2793's side latch, drive A's motor on, a wait while it spins up, RESTORE, and SEEK
// to `track`; `done` must follow in the program.
inline std::string wd2793_seek(int track, int side) {
  return fmt::format(R"(
  ld a,{1}
  ld (7FFCh),a
  ld a,80h
  ld (7FFDh),a
  ld bc,50000
spin:
  dec bc
  ld a,b
  or c
  jr nz,spin
  xor a
  ld (7FF8h),a
  call done
  ld a,{0}
  ld (7FFBh),a
  ld a,10h
  ld (7FF8h),a
  call done
)",
                     track, side);
}

// READ SECTOR of the sector in 0x7FFA into 0xC000 and its final status in A.
inline constexpr const char* wd2793_read_sector = R"(
  ld a,80h
  ld (7FF8h),a
  ld hl,0C000h
read:
  ld a,(7FFFh)
  bit 7,a
  jr nz,noread
  ld a,(7FFBh)
  ld (hl),a
  inc hl
  jr read
noread:
  bit 6,a
  jr nz,read
  ld a,(7FF8h)
)";

// `done` waits until the WD2793 finishes its command and returns its status in A.
inline constexpr const char* wd2793_done = R"(
done:
  ld a,(7FFFh)
  bit 6,a
  jr nz,done
  ld a,(7FF8h)
  ret
)";

// Drive A's motor on, a wait while it spins up, SPECIFY, and RECALIBRATE with its
// interrupt status: the TC8566AF is ready for SEEK.
inline constexpr const char* tc8566_start = R"(
  ld a,10h
  ld (7FF8h),a
  ld bc,50000
spin:
  dec bc
  ld a,b
  or c
  jr nz,spin
  ld a,03h
  call put
  ld a,0DFh
  call put
  ld a,03h
  call put
  ld a,07h
  call put
  xor a
  call put
  call sense
)";

// Once a READ DATA command is sent: its 512 bytes into 0xC000, the terminal count, and its
// result bytes into 0xC300.
inline constexpr const char* tc8566_read_sector = R"(
  ld hl,0C000h
  ld de,7FFAh
  ld bc,7FFBh
read:
  ld a,(de)
  cp 0F0h
  jr nz,read
  ld a,(bc)
  ld (hl),a
  inc hl
  ld a,h
  cp 0C2h
  jr nz,read
  ld a,1
  ld (7FF9h),a
  ld hl,0C300h
  call results
)";

// The TC8566AF's routines at 0x7FFA (main status) and 0x7FFB (data): `put` sends A once the
// controller asks for a byte, `results` stores the result bytes from HL on, and `sense`
// repeats SENSE INTERRUPT STATUS (results at 0xC380) until an interrupt is reported.
inline constexpr const char* tc8566_routines = R"(
put:
  ld c,a
wput:
  ld a,(7FFAh)
  and 0C0h
  cp 80h
  jr nz,wput
  ld a,c
  ld (7FFBh),a
  ret
sense:
  ld a,08h
  call put
  ld hl,0C380h
  call results
  ld a,(0C380h)
  and 0E0h
  cp 80h
  jr z,sense
  ret
results:
  ld a,(7FFAh)
  bit 7,a
  jr z,results
  bit 6,a
  ret z
  ld a,(7FFBh)
  ld (hl),a
  inc hl
  jr results
)";

}  // namespace plena::cores::msx::test
