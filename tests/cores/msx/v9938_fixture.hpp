#pragma once
#include <cstdint>
#include <memory>

#include "cores/msx/v9938.hpp"

namespace plena::cores::msx::test {

// A V9938 driven through its ports, with its time moved on by hand.
struct V9938Bench {
  explicit V9938Bench(bool v9958 = false)
      : chip(std::make_unique<V9938>(V99x8Params{v9958 ? std::uint8_t{1} : std::uint8_t{0}})) {}

  void set(std::uint32_t r, std::uint8_t value) {
    chip->write_control(value, t);
    chip->write_control(static_cast<std::uint8_t>(0x80 | r), t);
  }
  void write_address(std::uint32_t a) {
    set(14, static_cast<std::uint8_t>(a >> 14));
    chip->write_control(static_cast<std::uint8_t>(a), t);
    chip->write_control(static_cast<std::uint8_t>(((a >> 8) & 0x3F) | 0x40), t);
  }
  void mode_g4() {
    set(0, 0x06);
    set(1, 0x40);
  }
  // Moves to the given master cycle of the current frame.
  void at(std::uint64_t cycle) {
    t = chip->frame_start + cycle;
    chip->run_to(t);
  }
  void lines(std::uint64_t count) {
    t += count * V9938::line_cycles;
    chip->run_to(t);
  }
  // Runs to the end of the current frame; the frame is then the chip's finished one.
  void finish_frame() {
    t = chip->frame_start + chip->frame_length();
    chip->run_to(t);
  }
  std::uint8_t status(std::uint32_t r) {
    set(15, static_cast<std::uint8_t>(r));
    return chip->read_status(t);
  }
  // The finished picture's pixel for line pixel i of frame line `line` (R18 = 0).
  std::uint32_t pixel(std::uint32_t line, std::uint32_t i) const {
    const std::uint32_t row = 24 + line - (chip->lines == 313 ? 69 : 42);
    return chip->frame()[std::size_t{row} * chip->width() + 32 + i];
  }

  std::unique_ptr<V9938> chip;
  std::uint64_t t = 0;
};

}  // namespace plena::cores::msx::test
