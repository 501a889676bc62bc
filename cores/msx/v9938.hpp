#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "cores/msx/msx_config.hpp"
#include "cores/msx/video_timing.hpp"

namespace plena::cores::msx {

// The V9938 and, with its flag, the V9958: 128 KB of video memory behind four ports, the
// frame and line interrupts, blinking and page alternation, the drawing engine, and a
// picture composed line by line at 512 pixels across. Time is counted in master cycles,
// six per CPU cycle; CPU accesses to video memory take effect at once.
class V9938 {
 public:
  static constexpr std::uint32_t line_cycles = video_line_cycles;
  static constexpr std::uint32_t vram_size = 0x20000;
  static constexpr std::uint32_t line_pixels = 512;
  // Budget units the drawing engine gets at each line.
  static constexpr std::int32_t line_budget = 13662;

  // Screen mode numbers (M1 | M2 << 1 | M3 << 2 | M4 << 3 | M5 << 4).
  enum Mode : std::uint32_t { g1 = 0, t1 = 1, mc = 2, g2 = 4, g3 = 8, t2 = 9, g4 = 12, g5 = 16, g6 = 20, g7 = 28 };

  explicit V9938(const V99x8Params& params);

  // Performs every event up to t; most calls have none to perform.
  void run_to(std::uint64_t t) {
    if (t >= next_event_) {
      run_events(t);
    }
    now = t > now ? t : now;
  }
  // No run_to before this time has anything to do.
  std::uint64_t next_event() const noexcept { return next_event_; }
  std::uint8_t read_data(std::uint64_t t);
  void write_data(std::uint8_t value, std::uint64_t t);
  std::uint8_t read_status(std::uint64_t t);
  void write_control(std::uint8_t value, std::uint64_t t);
  void write_palette(std::uint8_t value, std::uint64_t t);
  void write_indirect(std::uint8_t value, std::uint64_t t);
  void write_register(std::uint32_t r, std::uint8_t value);

  bool interrupt() const noexcept {
    return ((status0 & 0x80) != 0 && (registers[1] & 0x20) != 0) || (line_irq && (registers[0] & 0x10) != 0);
  }
  void power_on();
  void reset();
  void sanitize();

  // The drawing engine.
  void start_command(std::uint8_t value);
  void run_command();
  std::uint8_t read_point(std::uint32_t type, bool expansion, std::int32_t x, std::int32_t y) const;
  void write_point(std::uint32_t type, bool expansion, std::int32_t x, std::int32_t y, std::uint8_t colour,
                   std::uint32_t operation);

  // The picture.
  void draw_line(std::uint32_t line);
  std::uint32_t border_color(std::uint32_t x) const noexcept;
  void draw_bitmap_line(std::uint32_t mode, std::uint32_t n, std::uint32_t* out) const;
  void scroll_line(std::uint32_t mode, std::uint32_t n, bool character);
  // The V9958's scroll would move this mode's line: it is then drawn whole before it is placed.
  bool scrolls(std::uint32_t mode) const noexcept;

  std::uint32_t mode() const noexcept {
    return ((registers[1] >> 4) & 1) | ((registers[1] >> 2) & 2) | ((registers[0] << 1) & 0x1C);
  }
  bool text_mode() const noexcept { return mode() == t1 || mode() == t2; }
  bool v9958() const noexcept { return params_.v9958 != 0; }
  std::uint32_t adjust_h() const noexcept { return ((registers[18] & 15u) * 4) ^ 28; }
  std::uint64_t frame_interrupt_at() const noexcept;
  std::uint64_t line_interrupt_at() const noexcept;
  std::uint32_t palette_rgb(std::size_t entry) const noexcept { return palette_rgb_[entry & 15]; }

  std::uint64_t frame_length() const noexcept { return std::uint64_t{lines} * line_cycles; }
  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }
  // The last complete frame, width × height pixels.
  const std::uint32_t* frame() const noexcept { return front_.data(); }

  // State ("v9938" block).
  std::array<std::uint8_t, vram_size> vram{};
  std::array<std::uint8_t, 64> registers{};
  std::array<std::uint16_t, 16> palette{};
  std::uint8_t status0 = 0;
  std::uint8_t status2 = 0x0E;
  std::uint16_t collision_x = 0;
  std::uint16_t collision_y = 0;
  std::uint16_t border_x = 0;
  std::uint8_t color_out = 0;
  std::uint16_t address = 0;
  std::uint8_t latch = 0;
  bool latch_full = false;
  std::uint8_t palette_latch = 0;
  bool palette_latch_full = false;
  std::uint8_t read_ahead = 0;
  bool line_irq = false;
  std::uint8_t blink_state = 0;
  std::uint32_t blink_count = 0;
  std::uint64_t frame_start = 0;
  std::uint64_t frames = 0;
  std::uint32_t lines = 262;
  std::uint32_t display_line = 42;
  std::uint32_t next_line = 0;
  bool frame_flag_done = false;
  bool hscan_done = false;
  std::uint8_t cmd_kind = 0;
  std::uint8_t cmd_op = 0;
  std::int32_t cmd_sx = 0;
  std::int32_t cmd_sy = 0;
  std::int32_t cmd_dx = 0;
  std::int32_t cmd_dy = 0;
  std::int32_t cmd_tx = 0;
  std::int32_t cmd_ty = 0;
  std::int32_t cmd_nx = 0;
  std::int32_t cmd_ny = 0;
  std::int32_t cmd_asx = 0;
  std::int32_t cmd_adx = 0;
  std::int32_t cmd_anx = 0;
  std::int32_t cmd_mx = 0;
  bool cmd_mxs = false;
  bool cmd_mxd = false;
  std::uint8_t cmd_cl = 0;
  std::int32_t cmd_budget = 0;
  // Not saved: the time up to which the chip has run.
  std::uint64_t now = 0;

 private:
  std::uint32_t vram_location() const noexcept;
  void advance_address() noexcept;
  void set_palette_entry(std::size_t entry, std::uint16_t value) noexcept;
  void default_palette() noexcept;
  void recompute_flags() noexcept;
  void schedule() noexcept;
  void run_events(std::uint64_t t);
  void end_frame();
  void line_event();
  void end_command();
  void row_end();
  std::int32_t command_cost() const noexcept;
  std::uint8_t read_byte(std::uint32_t type, std::int32_t x, std::int32_t y) const noexcept;
  void write_byte(std::uint32_t type, std::int32_t x, std::int32_t y, std::uint8_t value) noexcept;
  std::uint8_t vram_linear(std::uint32_t a) const noexcept { return vram[((a & 1) << 16) | ((a >> 1) & 0xFFFF)]; }
  std::uint32_t transparent(std::uint32_t c) const noexcept {
    return c != 0 ? c : ((registers[8] & 0x20) != 0 ? 0 : registers[7] & 15u);
  }
  // The line composers write the 512 pixels of the active line at `out`.
  void draw_character_line(std::uint32_t mode, std::uint32_t y, std::uint32_t s, std::uint32_t* out);
  void draw_text2_line(std::uint32_t y, std::uint32_t s, std::uint32_t* out);
  void draw_yjk_line(std::uint32_t n, std::uint32_t* out) const;
  void draw_sprites_mode1(std::uint32_t y, std::uint32_t s, std::uint32_t* out);
  void draw_sprites_mode2(std::uint32_t y, std::uint32_t s, std::uint32_t mode, std::uint32_t* out);

  // The pixels each byte of a bitmap mode draws (four in G4 and G5, two in G6 and G7), for
  // the mode, palette, backdrop and TP they were made from; remade when one of them changes.
  struct BitmapPixels {
    std::uint32_t mode = ~0u;
    std::uint8_t backdrop = 0;
    bool tp = false;
    std::array<std::uint32_t, 16> palette{};
    std::array<std::array<std::uint32_t, 4>, 256> bytes{};
  };
  const BitmapPixels& bitmap_pixels(std::uint32_t mode) const;

  V99x8Params params_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::array<std::uint32_t, 16> palette_rgb_{};
  std::vector<std::uint32_t> back_;
  std::vector<std::uint32_t> front_;
  std::array<std::uint32_t, line_pixels> line_{};
  std::array<std::uint32_t, line_pixels> other_line_{};
  std::array<std::uint32_t, line_pixels> scrolled_{};
  mutable BitmapPixels bitmap_pixels_;
  // The earliest time at which run_to has something to do, and what it is.
  enum class Event : std::uint8_t { line, frame_end, frame_irq, line_irq };
  std::uint64_t next_event_ = 0;
  Event next_kind_ = Event::line;
};

}  // namespace plena::cores::msx
