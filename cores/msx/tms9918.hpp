#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "cores/msx/msx_config.hpp"
#include "cores/msx/video_timing.hpp"

namespace plena::cores::msx {

// The 16 colours as XRGB8888 at the given colour-difference saturations (percent).
std::array<std::uint32_t, 16> make_tms_palette(std::uint32_t saturation_pr, std::uint32_t saturation_pb);

// The TMS9918A (60 Hz) and TMS9929A (50 Hz): 16 KB of video memory behind two ports, the
// frame interrupt, and the access slots through which the CPU reaches that memory late.
// Time is counted in master cycles, six per CPU cycle; events happen only when the
// machine brings the chip up to a time.
class Tms9918 {
 public:
  static constexpr std::uint32_t line_cycles = video_line_cycles;
  static constexpr std::uint32_t vram_size = 0x4000;
  static constexpr std::array<std::uint8_t, 8> register_masks{0x03, 0xFB, 0x0F, 0xFF, 0x07, 0x7F, 0x07, 0xFF};

  explicit Tms9918(const TmsParams& params);

  // Performs every event up to t; most calls have none to perform.
  void run_to(std::uint64_t t) {
    if (t >= next_event_) {
      run_events(t);
    }
  }
  // No run_to before this time has anything to do.
  std::uint64_t next_event() const noexcept { return next_event_; }
  std::uint8_t read_data(std::uint64_t t);
  void write_data(std::uint8_t value, std::uint64_t t);
  void write_control(std::uint8_t value, std::uint64_t t);
  std::uint8_t read_status(std::uint64_t t);

  bool interrupt() const noexcept { return (status & 0x80) != 0 && (registers[1] & 0x20) != 0; }
  void power_on();
  void reset();
  void sanitize();

  std::uint64_t frame_length() const noexcept { return std::uint64_t{lines} * line_cycles; }
  std::uint32_t width() const noexcept { return width_; }
  std::uint32_t height() const noexcept { return height_; }
  // The last complete frame, width × height pixels.
  const std::uint32_t* frame() const noexcept { return front_.data(); }
  const std::array<std::uint32_t, 16>& palette() const noexcept { return palette_; }

  // Geometry.
  std::uint32_t lines;
  std::uint32_t display_line;

  // State ("tms9918" block).
  std::array<std::uint8_t, vram_size> vram{};
  std::array<std::uint8_t, 8> registers{};
  std::uint8_t status = 0;
  std::uint16_t address = 0;
  std::uint8_t latch = 0;
  bool latch_full = false;
  std::uint8_t data = 0;
  bool pending = false;
  bool pending_read = false;
  std::uint8_t pending_data = 0;
  std::uint64_t pending_at = 0;
  std::uint64_t frame_start = 0;
  std::uint64_t frames = 0;
  std::uint32_t next_line = 0;
  bool frame_flag_done = false;

 private:
  void schedule(bool read, std::uint64_t t);
  void run_events(std::uint64_t t);
  void perform_access();
  void draw_line(std::uint32_t line);
  void draw_sprites(std::uint32_t y, std::uint32_t* active);
  void end_frame();

  TmsParams params_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::array<std::uint32_t, 16> palette_{};
  std::vector<std::uint32_t> back_;
  std::vector<std::uint32_t> front_;
  // No event falls before this time; 0 makes the next run_to look again.
  std::uint64_t next_event_ = 0;
};

}  // namespace plena::cores::msx
