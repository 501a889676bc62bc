#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cores/spectrum/spectrum_config.hpp"
#include "cores/spectrum/ula_model.hpp"
#include "devices/level_sampler.hpp"

namespace plena::cores::spectrum {

// The picture and beeper half of the Spectrum. The picture is drawn in 8-pixel chunks,
// each as memory and border stand when the beam reaches it; chunks are drawn only when
// something could still change them, and the rest at the frame end.
class Ula {
 public:
  static const UlaModel* find_model(std::string_view name) { return find_ula_model(name); }
  // Nothing when the configuration suits the model, else the reason.
  static std::optional<std::string> check_params(const SpectrumConfig& config);

  Ula(const SpectrumConfig& config, const std::uint8_t* screen);

  void render_chunk(std::uint32_t k);
  void catch_up(std::uint64_t t) {
    if (t >= next_due_) {
      catch_up_to(t);
    }
  }
  void write_port_fe(std::uint8_t value, std::uint64_t t);
  void set_tape_level(std::uint8_t level, std::uint64_t t);
  void set_tape_sound(bool on, std::uint64_t t);
  std::uint8_t floating_bus(std::uint64_t t) const;
  bool light_at(std::int32_t x, std::int32_t y, std::uint64_t t, int mode);
  void end_frame();
  void power_on();
  // After a state load: bounds the loaded fields and draws the whole picture again.
  void after_load();
  void set_screen(const std::uint8_t* screen) { screen_ = screen; }
  void note_rows_read(std::uint8_t rows) { rows_read = static_cast<std::uint8_t>(rows_read | rows); }
  void note_program_rows(std::uint8_t rows) { program_rows = static_cast<std::uint8_t>(program_rows | rows); }
  void note_tape_loader_read() { tape_loader_read = true; }
  void note_interrupt_key_wait() { interrupt_key_wait = true; }

  // The T-state at which chunk k is drawn.
  std::uint64_t chunk_time(std::uint32_t k) const {
    return static_cast<std::uint64_t>(k / chunks_per_line) * model.tstates_per_line + (k % chunks_per_line) * 4 +
           origin;
  }
  std::span<const std::int16_t> samples() const { return sampler.finished(); }
  std::int16_t beeper_level() const { return sampler.level(); }

  UlaModel model;
  std::uint32_t border_left;
  std::uint32_t border_right;
  std::uint32_t border_top;
  std::uint32_t border_bottom;
  UlaBoard board;
  std::uint32_t frame_length;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t chunks_per_line;
  std::uint32_t chunk_count;
  std::uint64_t origin;
  LevelSampler sampler;
  std::vector<std::uint32_t> pixels;
  std::uint8_t border = 0;
  std::uint8_t output = 0;
  std::uint8_t ear_default = 0xFF;
  std::uint8_t flash_frames = 0;
  std::uint32_t next_chunk = 0;
  std::uint8_t tape_level = 0;
  std::uint8_t tape_sound = 1;
  std::uint8_t rows_read = 0;
  std::uint8_t rows_read_last = 0;
  // The half-rows a program read itself, not the ROM's own scans (SpectrumMachine tells),
  // in this frame and the last; a state keeps the last, which the typist goes on from.
  std::uint8_t program_rows = 0;
  std::uint8_t program_rows_last = 0;
  // The ROM's tape loader (LD-BYTES) read the port for its edges, in this frame and the last:
  // it waits for a tape, playing or not, and a key would break the load. A state keeps the
  // last, as it keeps the program's reads.
  bool tape_loader_read = false;
  bool tape_loader_read_last = false;
  // A program waited on the ROM's frame interrupt for a key (it tested FLAGS), in this frame
  // and the last, which a state keeps too.
  bool interrupt_key_wait = false;
  bool interrupt_key_wait_last = false;

 private:
  void catch_up_to(std::uint64_t t);
  // Draws columns [first, last) of one picture line.
  void render_span(std::uint32_t line, std::uint32_t first, std::uint32_t last);
  void update_due() { next_due_ = next_chunk < chunk_count ? chunk_time(next_chunk) + 4 : UINT64_MAX; }
  std::int16_t beeper_value() const;

  const std::uint8_t* screen_;
  // The key of what each chunk of `pixels` shows (see render_span).
  std::vector<std::uint32_t> drawn_;
  std::uint64_t next_due_ = 0;
};

}  // namespace plena::cores::spectrum
