/*
 * Drives the ULA alone, with no CPU: the tests pass it port writes and tape levels stamped with
 * T-states and read back its pixels, bus bytes, sound levels and samples. Drawing lags behind
 * time: catch_up draws the chunks that have fallen due, and end_frame completes the picture. Most
 * expected times rest on the 48K layout, where a line takes 224 T-states and a chunk of eight
 * pixels takes four, counted from an origin of 3560.
 */
#include "cores/spectrum/ula.hpp"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace plena::cores::spectrum {
namespace {

// An unknown model name leaves ula_model null, as find_model returns nullptr for it.
SpectrumConfig config_for(const char* model, std::uint32_t bottom = 56, std::uint32_t top = 48) {
  SpectrumConfig config;
  config.ula_model = Ula::find_model(model);
  config.border_left = 48;
  config.border_right = 48;
  config.border_top = top;
  config.border_bottom = bottom;
  return config;
}

// `screen` must stay declared before `ula`: members are initialised in that order, and the ULA is
// given the array's address. Tests write to `screen` after construction and the ULA sees the new
// bytes.
struct UlaFixture {
  explicit UlaFixture(const SpectrumConfig& config) : ula(config, screen.data()) { ula.power_on(); }
  std::array<std::uint8_t, 6912> screen{};
  Ula ula;
};

TEST(SpectrumUla, ModelsGiveTheirFrames) {
  struct Row {
    const char* model;
    std::uint32_t bottom;
    std::uint32_t frame_length;
  };
  for (const Row& row : {Row{"48k", 56, 69888}, Row{"128k", 56, 70908}, Row{"plus2a", 56, 70908},
                         Row{"pentagon", 48, 71680}, Row{"scorpion", 56, 69888}}) {
    SCOPED_TRACE(row.model);
    UlaFixture f(config_for(row.model, row.bottom));
    EXPECT_EQ(f.ula.frame_length, row.frame_length);
    EXPECT_EQ(f.ula.width, 352u);
    // 240 is the top border of 48 lines plus the 192 lines of the screen.
    EXPECT_EQ(f.ula.height, 240u + row.bottom + 0u);
  }
  UlaFixture f(config_for("48k"));
  EXPECT_EQ(f.ula.height, 296u);
  EXPECT_EQ(f.ula.origin, 3560u);
  EXPECT_EQ(Ula::find_model("ZX48"), nullptr);
}

TEST(SpectrumUla, ChecksItsParameters) {
  struct Row {
    std::uint32_t left;
    std::uint32_t bottom;
    const char* model;
    std::uint32_t clock;
    const char* message;
  };
  // 44 is not a multiple of 8, and 60 is above the limit of 56 for the bottom border.
  const std::vector<Row> rows = {
      {48, 56, "48k", 3500000, ""},
      {44, 56, "48k", 3500000, "los bordes izquierdo y derecho van de 8 en 8 pixeles"},
      {48, 60, "48k", 3500000, "borde fuera de rango (maximo 48 izquierda, 48 derecha, 48 arriba, 56 abajo)"},
      {48, 56, nullptr, 3500000, "modelo de ULA desconocido"},
      {48, 56, "48k", 0, "reloj y tasa de sonido tienen que ser mayores que 0"},
  };
  for (const Row& row : rows) {
    SpectrumConfig config = config_for("48k", row.bottom);
    config.ula_model = row.model != nullptr ? Ula::find_model(row.model) : nullptr;
    config.border_left = row.left;
    config.cpu_clock_hz = row.clock;
    EXPECT_EQ(Ula::check_params(config).value_or(""), row.message);
  }
}

TEST(SpectrumUla, ChunksFallDueFourTStatesAfterTheirTime) {
  UlaFixture f(config_for("48k"));
  EXPECT_EQ(f.ula.chunk_time(0), 3560u);
  EXPECT_EQ(f.ula.chunk_time(44), 3560u + 224);
  EXPECT_EQ(f.ula.chunk_time(45), 3560u + 224 + 4);
  f.ula.catch_up(3563);
  EXPECT_EQ(f.ula.next_chunk, 0u);
  f.ula.catch_up(3564);
  EXPECT_EQ(f.ula.next_chunk, 1u);
  // This is 3791. Chunk 44 starts at 3784 and was due at 3788, but chunk 45 starts at 3788 and is
  // not due until 3792.
  f.ula.catch_up(3560 + 224 + 7);
  EXPECT_EQ(f.ula.next_chunk, 45u);
}

TEST(SpectrumUla, BorderChangesFollowTheChunkGrid) {
  UlaFixture f(config_for("48k"));
  // Chunk 10 of line 0 starts at 3600; a change at 3603 still reaches it, one at 3604 not.
  f.ula.write_port_fe(1, 3603);
  // Chunk 11 starts at 3604 and falls due at exactly 3608, so it is still drawn in blue; red
  // begins with chunk 12.
  f.ula.write_port_fe(2, 3608);
  f.ula.end_frame();
  EXPECT_EQ(f.ula.pixels[9 * 8], 0x000000u);
  EXPECT_EQ(f.ula.pixels[10 * 8], 0x0000C0u);
  EXPECT_EQ(f.ula.pixels[11 * 8], 0x0000C0u);
  EXPECT_EQ(f.ula.pixels[12 * 8], 0xC00000u);
}

TEST(SpectrumUla, ScreenBytesAndFlash) {
  UlaFixture f(config_for("48k"));
  f.screen[0] = 0x80;     // leftmost pixel of the first line
  f.screen[6144] = 0xF9;  // flash, bright, paper 7, ink 1
  // Index of the first screen pixel: 48 border lines of 352 pixels, then 48 pixels of left border.
  const std::size_t first = static_cast<std::size_t>(48) * 352 + 48;
  for (int frame = 0; frame < 32; ++frame) {
    f.ula.end_frame();
    // Ink and paper change places after 16 frames, so the 32 frames cover one full flash period.
    const bool swapped = frame >= 16;
    SCOPED_TRACE(frame);
    EXPECT_EQ(f.ula.pixels[first], swapped ? 0xFFFFFFu : 0x0000FFu);
    EXPECT_EQ(f.ula.pixels[first + 1], swapped ? 0x0000FFu : 0xFFFFFFu);
  }
}

TEST(SpectrumUla, FloatingBusOnThe48K) {
  UlaFixture f(config_for("48k"));
  f.screen[0] = 0x11;
  f.screen[6144] = 0x22;
  f.screen[1] = 0x33;
  f.screen[6145] = 0x44;
  // The first screen pixel is at 3560 + 48 * 224 + 24 = 14336, and the first byte shows two
  // T-states later. Bitmap and attribute bytes alternate for four T-states, then the bus idles at
  // 0xFF for four.
  const std::vector<std::pair<std::uint64_t, std::uint8_t>> reads = {
      {14337, 0xFF}, {14338, 0x11}, {14339, 0x22}, {14340, 0x33}, {14341, 0x44},
      {14342, 0xFF}, {14343, 0xFF}, {14344, 0xFF}, {14345, 0xFF},
  };
  for (auto [t, value] : reads) {
    EXPECT_EQ(f.ula.floating_bus(t), value) << t;
  }
  for (const char* model : {"plus2a", "scorpion"}) {
    UlaFixture other(config_for(model));
    // A filled screen makes any byte that reaches the bus differ from the expected 0xFF.
    other.screen.fill(0x5A);
    for (std::uint64_t t = 14300; t < 14400; ++t) {
      ASSERT_EQ(other.ula.floating_bus(t), 0xFF) << model << " " << t;
    }
  }
}

TEST(SpectrumUla, BeeperLevels) {
  UlaFixture f(config_for("48k"));
  struct Row {
    std::uint8_t out;
    std::uint8_t tape;
    std::int16_t level;
  };
  // The levels add up: bit 4 gives 12000, a clear bit 3 gives 384 and a high tape gives 2000. So
  // 0x10 with the tape high is 12000 + 384 + 2000 = 14384.
  const std::vector<Row> rows = {
      {0x00, 0, 384},  {0x08, 0, 0},    {0x10, 0, 12384}, {0x18, 0, 12000},
      {0x00, 1, 2384}, {0x08, 1, 2000}, {0x10, 1, 14384}, {0x18, 1, 14000},
  };
  std::uint64_t t = 100;
  for (const Row& row : rows) {
    f.ula.set_tape_level(row.tape, t);
    f.ula.write_port_fe(row.out, t);
    EXPECT_EQ(f.ula.beeper_level(), row.level) << int(row.out) << " " << int(row.tape);
    t += 100;
  }
  // The tape level is still 1 here; muting removes only its 2000 from the 14000 of the last row.
  f.ula.set_tape_sound(false, t);
  EXPECT_EQ(f.ula.beeper_level(), 12000);
}

TEST(SpectrumUla, EarInputAfterMicOutput) {
  struct Row {
    UlaBoard board;
    std::uint8_t after_mic;
    std::uint8_t after_ear;
  };
  // 0xBF is 0xFF with bit 6 clear. Issue 2 reads high after either output, issue 3 only after bit
  // 4, and the plus2a board after neither.
  for (const Row& row :
       {Row{UlaBoard::issue2, 0xFF, 0xFF}, Row{UlaBoard::issue3, 0xBF, 0xFF}, Row{UlaBoard::plus2a, 0xBF, 0xBF}}) {
    SpectrumConfig config = config_for("48k");
    config.board = row.board;
    UlaFixture f(config);
    f.ula.write_port_fe(0x08, 10);
    EXPECT_EQ(f.ula.ear_default, row.after_mic);
    f.ula.write_port_fe(0x10, 20);
    EXPECT_EQ(f.ula.ear_default, row.after_ear);
  }
}

TEST(SpectrumUla, LightSensingModes) {
  UlaFixture f(config_for("48k"));
  f.ula.write_port_fe(7, 0);                                 // white border
  // Ten lines of 224 T-states, then five for ten pixels at two per T-state.
  const std::uint64_t passed = f.ula.origin + 10 * 224 + 5;  // pixel (10, 10)
  EXPECT_FALSE(f.ula.light_at(10, 10, passed - 1, 1));
  // The pixel lies in chunk 1 of its line, which falls due 8 T-states into the line; this call is
  // at 9. In mode 1 the light then lasts until 224 T-states after the beam, while mode 0 still
  // sees it at 300.
  EXPECT_TRUE(f.ula.light_at(10, 10, passed + 4, 1));
  EXPECT_TRUE(f.ula.light_at(10, 10, passed + 224, 1));
  EXPECT_FALSE(f.ula.light_at(10, 10, passed + 225, 1));
  EXPECT_TRUE(f.ula.light_at(10, 10, passed + 300, 0));
  EXPECT_FALSE(f.ula.light_at(-1, 10, passed, 0));
  EXPECT_FALSE(f.ula.light_at(352, 10, passed, 0));
}

TEST(SpectrumUla, FrameSamplesAtTheOutputRate) {
  UlaFixture f(config_for("48k"));
  f.ula.end_frame();
  // 69888 T-states at 3.5 MHz make 880.6 samples of 44.1 kHz, all at the resting level.
  ASSERT_GE(f.ula.samples().size(), 880u);
  ASSERT_LE(f.ula.samples().size(), 881u);
  EXPECT_EQ(f.ula.samples().front(), 384);
}

}  // namespace
}  // namespace plena::cores::spectrum
