/*
 * Runs small Z80 cartridges on a whole core with C-BIOS and judges them by what comes out: the log
 * line naming the mapper, the pixels and the sound. Each test assembles its program, builds the
 * image in memory, loads it and runs 200 or 300 frames, so that the BIOS has booted and called
 * INIT before anything is measured. The programs end in endless loops and never return to the
 * BIOS. Without C-BIOS or the assembler the tests are skipped.
 */
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>
#include <zlib.h>

#include "core_fixture.hpp"
#include "cores/msx/tms9918.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx {
namespace {

using plena::test::CoreInstance;
using plena::test::RecordingHost;
using test::api;
using test::machine_of;

// Code assembled at 0x4000 and cut out as the first bank of an image of the given size.
std::expected<std::vector<std::uint8_t>, std::string> cartridge(std::string_view code, std::size_t size) {
  auto assembled = plena::test::assemble_z80(code);
  if (!assembled) return assembled;
  std::vector<std::uint8_t> image(size, 0xFF);
  // The assembled bytes count from address 0, so the code starts 0x4000 in. A program filling
  // 4000h to 7FFFh gives 0x8000 bytes and just fits a 0x4000 image; one more byte would overrun
  // it.
  if (assembled->size() <= 0x4000 || assembled->size() - 0x4000 > size) return std::unexpected(std::string("size"));
  std::copy(assembled->begin() + 0x4000, assembled->end(), image.begin());
  return image;
}

// Puts the cartridge's slot (page 1's, set by the BIOS before INIT) on page 2 as well.
constexpr std::string_view page2_to_cartridge = R"(
  in a,(0A8h)
  ld b,a
  and 0Ch
  add a,a
  add a,a
  ld c,a
  ld a,b
  and 0CFh
  or c
  out (0A8h),a
)";

// ID, INIT address and 12 filler bytes make a 16-byte header, so init lies at 4010h. DI keeps the
// BIOS's interrupt, which reads the VDP's status, from splitting the two-byte writes to port 99h.
std::string header() { return "  org 4000h\n  db \"AB\"\n  dw init\n  ds 12\ninit:\n  di\n"; }

struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

Picture picture(const CoreInstance& core) {
  plena_video_frame frame{};
  api().video(core.get(), &frame);
  const std::uint32_t* pixels = frame.pixels;
  // Copies the pixels, so a Picture stays as it was when the core runs on.
  return {frame.width, frame.height, std::vector<std::uint32_t>(pixels, pixels + frame.width * frame.height)};
}

// With PLENUMBRA_MSX_DUMP set, the picture goes to "<dump>-<name>.rgb" for a person to look at.
void dump(const Picture& p, const char* name) {
  if (const char* out = std::getenv("PLENUMBRA_MSX_DUMP")) {
    const std::string path = std::string(out) + "-" + name + ".rgb";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
      std::fwrite(p.pixels.data(), 4, p.pixels.size(), file);
      std::fclose(file);
    }
  }
}

TEST(MsxCartridge, PlainCartridgeColoursTheWholePicture) {
  RecordingHost host;
  if (!test::add_cbios(host, test::Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  // Each pair sent to port 99h is a value, then the register number with bit 7 set. Register 7
  // gets backdrop colour 4; register 1 gets 80h, whose clear bit 6 blanks the display, so the
  // backdrop fills the active area as well as the border.
  auto rom = cartridge(header() + R"(
  ld a,0F4h
  out (99h),a
  ld a,87h
  out (99h),a
  ld a,80h
  out (99h),a
  ld a,81h
  out (99h),a
loop:
  jr loop
  org 7FFFh
  db 0
)",
                       0x4000);
  if (!rom) PLENA_SKIP_ABSENT() << rom.error();
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(test::Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("azul.rom", *rom), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(host.logs.back(), "azul.rom: cartucho sin mapper");
  core.run_frames(300);
  const Picture p = picture(core);
  dump(p, "plain");
  ASSERT_EQ(p.width * p.height, 288u * 240u);
  EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(), [](std::uint32_t px) { return px == 0x5358E0u; }));
}

TEST(MsxCartridge, Ascii8BanksWalkThroughTheirColours) {
  RecordingHost host;
  if (!test::add_cbios(host, test::Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  // Bank 0 keeps the running code at 4000h while register 7000h changes the bank seen at 8000h.
  // The loop sends that bank's first byte to VDP register 7, waits 50 interrupts and steps the
  // bank: 14 to 15, then 15 to 0, which becomes 1. The 0A0h in VDP register 1 blanks the display
  // but enables the interrupt that HALT needs.
  auto rom = cartridge(header() + std::string(page2_to_cartridge) + R"(
  ld a,1
  ld (6800h),a
  ld (7800h),a
  ld (0E000h),a
  ld (7000h),a
  ld a,0A0h
  out (99h),a
  ld a,81h
  out (99h),a
  ei
main:
  ld a,(8000h)
  out (99h),a
  ld a,87h
  out (99h),a
  ld b,50
wait:
  halt
  djnz wait
  ld a,(0E000h)
  inc a
  and 15
  jr nz,next
  inc a
next:
  ld (0E000h),a
  ld (7000h),a
  jr main
)",
                       0x20000);
  if (!rom) PLENA_SKIP_ABSENT() << rom.error();
  // Banks 1 to 15 start with their own number as backdrop colour, bank 5 with 0xF5; bank 0 starts
  // with the header.
  for (std::size_t bank = 1; bank < 16; ++bank) (*rom)[bank * 0x2000] = static_cast<std::uint8_t>(0xF0 | bank);
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(test::Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("bancos.rom", *rom), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(host.logs.back(), "bancos.rom: cartucho ASCII8");
  const auto palette = make_tms_palette(54, 54);
  std::vector<std::size_t> walk;
  core.run_frames(200);
  // A colour lasts about 50 frames, so sampling every 10 sees it several times, and dropping a
  // mixed frame loses no step.
  for (int i = 0; i < 100 && walk.size() < 20; ++i) {
    core.run_frames(10);
    const Picture p = picture(core);
    const std::uint32_t colour = p.pixels[0];
    // A frame in which the colour changed shows both; the walk counts whole frames.
    if (!std::all_of(p.pixels.begin(), p.pixels.end(), [&](std::uint32_t px) { return px == colour; })) continue;
    const auto found = std::find(palette.begin(), palette.end(), colour);
    ASSERT_NE(found, palette.end());
    // Colour 0 is drawn as black, colour 1.
    const std::size_t index = std::max<std::size_t>(1, static_cast<std::size_t>(found - palette.begin()));
    if (walk.empty() || walk.back() != index) walk.push_back(index);
    if (walk.size() == 5) dump(p, "ascii8");
  }
  // Seventeen entries make sixteen steps round a cycle of fifteen, so at least one wrap from 15 to
  // 1 is checked.
  ASSERT_GE(walk.size(), 17u);
  for (std::size_t i = 1; i < walk.size(); ++i) {
    EXPECT_EQ(walk[i], walk[i - 1] == 15 ? 1 : walk[i - 1] + 1) << "step " << i;
  }
}

TEST(MsxCartridge, SccSquareWaveHasItsPeriod) {
  RecordingHost host;
  if (!test::add_cbios(host, test::Cbios::msx1)) PLENA_SKIP_ABSENT() << "cbios is not installed";
  // The 3Fh at 9000h must come first: it opens the SCC's registers at 9800h. Then follow the wave,
  // 16 bytes of +127 and 16 of -128, the period 0FFh, volume 15 and the switch for the first
  // channel. These addresses lie in page 2, hence the slot change before them.
  auto rom = cartridge(header() + std::string(page2_to_cartridge) + R"(
  ld a,3
  ld (0B000h),a
  ld a,3Fh
  ld (9000h),a
  ld hl,9800h
  ld b,16
up:
  ld (hl),7Fh
  inc hl
  djnz up
  ld b,16
down:
  ld (hl),80h
  inc hl
  djnz down
  ld a,0FFh
  ld (9880h),a
  xor a
  ld (9881h),a
  ld a,15
  ld (988Ah),a
  ld a,1
  ld (988Fh),a
loop:
  jr loop
)",
                       0x20000);
  if (!rom) PLENA_SKIP_ABSENT() << rom.error();
  CoreInstance core(api(), "msx-cf3000", host, test::cbios_definition(test::Cbios::msx1));
  ASSERT_EQ(core.status(), PLENA_STATUS_OK) << core.error();
  ASSERT_EQ(core.load("onda.rom", *rom), PLENA_STATUS_OK) << core.error();
  EXPECT_EQ(host.logs.back(), "onda.rom: cartucho Konami SCC");
  core.run_frames(300);
  std::vector<std::int16_t> samples;
  for (int i = 0; i < 60; ++i) {
    core.run_frames(1);
    plena_audio_buffer buffer{};
    api().audio(core.get(), &buffer);
    samples.insert(samples.end(), buffer.samples, buffer.samples + buffer.frame_count);
  }
  ASSERT_GT(samples.size(), 40000u);
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s > 2000; }));
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s < -2000; }));
  // Rising crossings of zero over the second measure the tone.
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t rises = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (rises == 0) first = i;
      last = i;
      ++rises;
    }
  }
  // More than one rise also puts `last` after `first`, so the division below never has a zero
  // span.
  ASSERT_GT(rises, 100u);
  // The rises enclose one period fewer than their count: 437 rises over 44000 samples give 44100 *
  // 436 / 44000 = 437.0 Hz. The expected tone is 3579545 / (32 * 256) = 436.96 Hz, with about 2.2
  // Hz allowed either way.
  const double measured = 44100.0 * static_cast<double>(rises - 1) / static_cast<double>(last - first);
  const double expected = 3579545.0 / (32.0 * (0xFF + 1));
  EXPECT_NEAR(measured, expected, expected * 0.005);
}

}  // namespace
}  // namespace plena::cores::msx
