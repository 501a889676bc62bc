#pragma once
// Pieces of the test programs that drive the disk interfaces through their registers.

namespace plena::cores::msx::test {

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
