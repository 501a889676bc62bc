#include "cores/test/test_pattern_machine.hpp"

#include <algorithm>
#include <utility>

namespace plena::cores::test {

namespace {

constexpr std::array<std::uint32_t, 8> test_bars{
    0xC0C0C0,  // grey
    0xC0C000,  // yellow
    0x00C0C0,  // cyan
    0x00C000,  // green
    0xC000C0,  // magenta
    0xC00000,  // red
    0x0000C0,  // blue
    0x000000,  // black
};
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t marker_red = 0xFF0000;
constexpr std::uint64_t bar_width = 40;
constexpr std::uint64_t frames_per_second = 50;
constexpr std::int16_t wave_level = 4096;
constexpr std::uint64_t fire_button = 1u << 4;

// An axis from -32768 to 32767 spread over 0 to size - 1; the offset is (size - 1) x
// 32768, so the sum is never negative and the division rounds down.
std::int64_t axis_to_pixel(std::int16_t axis, std::int64_t size) {
  return (static_cast<std::int64_t>(axis) * (size - 1) + (size - 1) * 32768) / 65535;
}

TestPointerMode mode_of(const JoystickDevice* device) {
  if (device == nullptr) {
    return TestPointerMode::none;
  }
  switch (device->device) {
    case JoystickDeviceType::mouse: return TestPointerMode::mouse;
    case JoystickDeviceType::paddle: return TestPointerMode::paddles;
    case JoystickDeviceType::analog_joystick: return TestPointerMode::analog;
    case JoystickDeviceType::lightgun: return TestPointerMode::lightgun;
    default: return TestPointerMode::none;
  }
}

}  // namespace

TestPatternMachine::TestPatternMachine(Setup setup)
    : ticks_per_frame_(std::max<std::uint64_t>(setup.clock_hz / frames_per_second, 1)),
      tone_hz_(setup.tone_hz),
      framebuffer_(static_cast<std::size_t>(pattern_width) * pattern_height, 0),
      samples_(static_cast<std::size_t>(pattern_sample_frames) * pattern_channels, 0),
      host_(setup.host),
      has_disk_(setup.has_disk),
      has_save_ram_(setup.has_save_ram),
      input_map_(std::move(setup.input_map)),
      content_extensions_(std::move(setup.content_extensions)) {
  // The first picture is drawn before the port's device is known, so it never shows a
  // marker.
  draw();
  pointer_mode_ = mode_of(port_device());
}

const JoystickDevice* TestPatternMachine::port_device() const {
  return input_map_.joysticks.empty() ? nullptr : input_map_.joysticks.front();
}

void TestPatternMachine::run() {
  tick_ += ticks_per_frame_ - tick_ % ticks_per_frame_;
  end_frame();
}

void TestPatternMachine::end_frame() {
  ++frame_;
  draw();
  produce_sound();
}

void TestPatternMachine::reset() {
  tick_ = 0;
  frame_ = 0;
  phase_ = 0;
  level_high_ = false;
  std::fill(samples_.begin(), samples_.end(), std::int16_t{0});
  draw();
}

void TestPatternMachine::apply_input(const plena_input_state& state) {
  if (pointer_mode_ == TestPointerMode::none) {
    buttons_ = state.buttons;
    return;
  }
  fire_ = (state.buttons & fire_button) != 0;
  if (pointer_mode_ == TestPointerMode::mouse) {
    // A restored position may lie anywhere; the sum is taken wide so it cannot overflow.
    mouse_x_ =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{mouse_x_} + state.x, 0, pattern_width - 1));
    mouse_y_ =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{mouse_y_} + state.y, 0, pattern_height - 1));
  } else {
    axis0_ = state.x;
    axis1_ = state.y;
  }
}

void TestPatternMachine::set_port_device(const JoystickDevice* device) {
  if (!input_map_.joysticks.empty()) {
    input_map_.joysticks.front() = device;
  }
  pointer_mode_ = mode_of(device);
}

void TestPatternMachine::draw() {
  const std::uint64_t base = frame_ * 2 + buttons_ * bar_width + seed_;
  const std::uint32_t tint = seed_ & 0x3F3F3F;
  const std::uint64_t white_row = frame_ % pattern_height;
  std::array<std::uint32_t, pattern_width> bars{};
  for (std::uint64_t x = 0; x < pattern_width; ++x) {
    bars[x] = tint ^ test_bars[((base + x) / bar_width) % test_bars.size()];
  }
  for (std::uint32_t y = 0; y < pattern_height; ++y) {
    auto row = framebuffer_.begin() + static_cast<std::ptrdiff_t>(y) * pattern_width;
    if (y == white_row) {
      std::fill(row, row + pattern_width, white);
    } else {
      std::copy(bars.begin(), bars.end(), row);
    }
  }
  switch (pointer_mode_) {
    case TestPointerMode::none: break;
    case TestPointerMode::paddles:
      draw_marker(axis_to_pixel(axis0_, pattern_width), 80);
      draw_marker(axis_to_pixel(axis1_, pattern_width), 160);
      break;
    case TestPointerMode::analog:
      draw_marker(axis_to_pixel(axis0_, pattern_width), axis_to_pixel(axis1_, pattern_height));
      break;
    case TestPointerMode::mouse: draw_marker(mouse_x_, mouse_y_); break;
    case TestPointerMode::lightgun:
      // A gun aimed off the screen reports negative coordinates.
      if (axis0_ >= 0 && axis1_ >= 0) {
        draw_marker(axis0_, axis1_);
      }
      break;
  }
}

void TestPatternMachine::draw_marker(std::int64_t x, std::int64_t y) {
  const std::uint32_t colour = fire_ ? marker_red : white;
  for (std::int64_t dy = -2; dy <= 2; ++dy) {
    for (std::int64_t dx = -2; dx <= 2; ++dx) {
      const std::int64_t px = x + dx;
      const std::int64_t py = y + dy;
      if (px >= 0 && px < pattern_width && py >= 0 && py < pattern_height) {
        framebuffer_[static_cast<std::size_t>(py * pattern_width + px)] = colour;
      }
    }
  }
}

void TestPatternMachine::produce_sound() {
  // A square wave whose level toggles 2 x tone_hz times per 44,100 samples; the phase
  // runs on across frames. Whole wraps of the phase are taken at once, so a restored
  // phase or tone of any size costs no more than a normal one.
  for (std::size_t i = 0; i < pattern_sample_frames; ++i) {
    phase_ += 2 * tone_hz_;
    if (phase_ >= pattern_sample_rate) {
      if ((phase_ / pattern_sample_rate) % 2 != 0) {
        level_high_ = !level_high_;
      }
      phase_ %= pattern_sample_rate;
    }
    const std::int16_t left = level_high_ ? wave_level : static_cast<std::int16_t>(-wave_level);
    samples_[2 * i] = left;
    samples_[2 * i + 1] = static_cast<std::int16_t>(left / 2);
  }
}

}  // namespace plena::cores::test
