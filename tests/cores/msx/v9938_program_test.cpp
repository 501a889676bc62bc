// Programs assembled here run as the system ROM of an MSX2 machine and draw through the
// command engine: a filled screen, a rectangle and a line, read back with POINT and LMCM.
// The reference pictures beside this test were looked at before they were kept. Skipped
// without pasmo.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "cores/msx/machine_fixture.hpp"
#include "support/picture.hpp"

namespace plena::cores::msx {
namespace {

// Shared routines: RAM from slot 3-2 in page 3, and the engine driven through port 0x9B.
constexpr const char* common = R"(
        org 0
        di
        ld a, 0x82
        out (0xAB), a
        ld a, 0xC0
        out (0xA8), a
        ld a, 0x80
        ld (0xFFFF), a
        ld sp, 0xF000
        jp start
; (hl) holds pairs of value and register, ended by 0xFF
setregs:
        ld a, (hl)
        cp 0xFF
        ret z
        out (0x99), a
        inc hl
        ld a, (hl)
        or 0x80
        out (0x99), a
        inc hl
        jr setregs
; (hl) holds R32 to R46, written from R32 on through the indirect port
command:
        ld a, 32
        out (0x99), a
        ld a, 0x80 | 17
        out (0x99), a
        ld bc, 0x0F9B
        otir
        ret
status: ; S(a) into a
        out (0x99), a
        ld a, 0x80 | 15
        out (0x99), a
        in a, (0x99)
        ret
wait_ce:
        ld a, 2
        call status
        and 1
        jr nz, wait_ce
        ret
; read back: POINT at (50, 40) into 0xE000, then LMCM of the two pixels from (50, 40)
readback:
        ld hl, point_cmd
        call command
        call wait_ce
        ld a, 7
        call status
        ld (0xE000), a
        ld hl, lmcm_cmd
        call command
        ld de, 0xE001
        ld b, 2
pixel:  ld a, 2
        call status
        and 0x80
        jr z, pixel
        ld a, 7
        call status
        ld (de), a
        inc de
        djnz pixel
        ld a, 0
        call status
        ret
point_cmd: dw 50, 40, 0, 0, 0, 0
        db 0, 0, 0x40
lmcm_cmd: dw 50, 40, 0, 0, 2, 1
        db 0, 0, 0xA0
)";

// The screen filled with HMMV, an LMMV rectangle from (20, 20) of 81 × 41 and a LINE from
// (10, 100) to (200, 180); `fill`, `rect` and `ink` are the mode's colour bytes.
std::string program(const char* registers, int fill, int rect, int ink) {
  char body[1024];
  std::snprintf(body, sizeof body, R"(
start:  ld hl, regs
        call setregs
        ld hl, hmmv_cmd
        call command
        call wait_ce
        ld hl, lmmv_cmd
        call command
        call wait_ce
        ld hl, line_cmd
        call command
        call wait_ce
        call readback
idle:   jr idle
regs:   db %s, 0xFF
hmmv_cmd: dw 0, 0, 0, 0, 256, 212
        db %d, 0, 0xC0
lmmv_cmd: dw 0, 0, 20, 20, 81, 41
        db %d, 0, 0x80
line_cmd: dw 0, 0, 10, 100, 190, 80
        db %d, 0, 0x70
)",
                registers, fill, rect, ink);
  return std::string(common) + body;
}

struct Screen {
  const char* name;
  const char* registers;
  int fill, rect, ink;
  std::uint8_t point;  // the rectangle's colour as POINT reads it
};

TEST(V9938Program, DrawsAndReadsBackInG4AndG7) {
  for (const Screen& s : {Screen{"g4", "0x06, 0, 0x40, 1, 0x1F, 2, 0x80, 9, 0x04, 7", 0x55, 8, 15, 8},
                          Screen{"g7", "0x0E, 0, 0x40, 1, 0x1F, 2, 0x80, 9, 0x03, 7", 0x49, 0x1C, 0xFF, 0x1C}}) {
    SCOPED_TRACE(s.name);
    PLENA_ASSEMBLE(bios, program(s.registers, s.fill, s.rect, s.ink));
    auto machine = test::make_machine("msx-nms8250", bios);
    for (int f = 0; f < 10; ++f) machine->run_frame();
    EXPECT_EQ(machine->peek(0xE000), s.point);
    EXPECT_EQ(machine->peek(0xE001), s.point);
    EXPECT_EQ(machine->peek(0xE002), s.point);
    const VideoChip& vdp = machine->vdp;
    const auto picture = plena::test::picture_of(vdp.frame(), vdp.width(), vdp.height(), vdp.width());
    EXPECT_TRUE(plena::test::matches_reference(std::string("cores/msx/v9938-") + s.name, picture));
  }
}

}  // namespace
}  // namespace plena::cores::msx
