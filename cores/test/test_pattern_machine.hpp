#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/joystick_table.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"
#include "sdk/input_map.hpp"
#include "sdk/plena_core.h"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::test {

// How input is read and which marker is drawn, after the device in the joystick port.
enum class TestPointerMode : std::uint8_t { none = 0, paddles = 1, analog = 2, mouse = 3, lightgun = 4 };

inline constexpr std::uint32_t pattern_width = 320;
inline constexpr std::uint32_t pattern_height = 240;
inline constexpr std::uint32_t pattern_sample_rate = 44100;
inline constexpr std::uint32_t pattern_channels = 2;
// One fiftieth of a second of sound, whatever the clock.
inline constexpr std::uint32_t pattern_sample_frames = 882;

// A machine without a processor: every picture and sample follows from a few integer
// counters, so whatever drives it can be checked bit for bit. Besides the pattern it
// carries a test disk unit and test save memory through which the host's handling of
// media, working copies and save memory can be exercised.
class TestPatternMachine {
 public:
  struct Setup {
    std::uint64_t clock_hz = 3500000;
    std::uint32_t tone_hz = 440;
    sdk::HostLink host;
    bool has_save_ram = false;
    bool has_disk = false;
    sdk::InputMap input_map;
    // The extensions the definition's media declare; a named content of any other
    // extension is refused. Empty: every content is taken.
    std::vector<std::string> content_extensions;
  };

  explicit TestPatternMachine(Setup setup);

  // The pattern itself.
  void run();
  void reset();
  void apply_input(const plena_input_state& state);
  void set_port_device(const JoystickDevice* device);
  void draw();
  void draw_marker(std::int64_t x, std::int64_t y);
  // The CRC-32 of the last content loaded; it shows from the next draw.
  void set_seed(std::uint32_t seed) { seed_ = seed; }

  // The core operations the adapter calls.
  void reset(std::uint32_t kind);
  sdk::Result<void> load_content(const sdk::ContentView& content);
  std::span<const plena_media_unit> media_list();
  sdk::Result<void> media_insert(std::uint32_t unit, const sdk::ContentView& content);
  sdk::Result<void> media_eject(std::uint32_t unit);
  sdk::Result<plena_media_position> media_position(std::uint32_t unit) const;
  sdk::Result<void> media_control(std::uint32_t unit, std::uint32_t order);
  sdk::Result<std::span<const std::uint8_t>> media_save(std::uint32_t unit) const;
  void media_saved(std::uint32_t unit);
  void run_frame();
  void run_ticks(std::uint64_t ticks);
  plena_video_frame video() const;
  plena_audio_buffer audio() const;
  std::span<const plena_input_device> input_devices();
  sdk::Result<void> set_input(std::uint32_t port, const plena_input_state& state);
  void save_state(sdk::StateWriter& writer) const;
  void load_state(sdk::StateReader& reader);
  void after_load_state() { draw(); }
  sdk::Result<plena_memory_view> memory(std::uint32_t kind);
  std::string options() const;
  sdk::Result<void> set_option(std::string_view id, const nlohmann::json& value);
  void trace(plena_trace_fn fn, void* user);
  std::string registers() const;

  // Read access for tests and the family.
  std::uint64_t ticks_per_frame() const { return ticks_per_frame_; }
  std::uint64_t tick() const { return tick_; }
  std::uint64_t frame() const { return frame_; }
  std::uint32_t seed() const { return seed_; }
  std::uint32_t tone_hz() const { return tone_hz_; }
  std::uint32_t phase() const { return phase_; }
  bool level_high() const { return level_high_; }
  TestPointerMode pointer_mode() const { return pointer_mode_; }
  std::span<const std::uint32_t> framebuffer() const { return framebuffer_; }
  std::span<const std::int16_t> samples() const { return samples_; }
  const std::string& last_trace_line() const { return last_trace_line_; }

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);
  void end_frame();
  void produce_sound();
  void write_trace_line();
  const JoystickDevice* port_device() const;
  bool disk_loaded() const { return disk_.has_value(); }

  std::uint64_t ticks_per_frame_ = 1;
  std::uint64_t tick_ = 0;
  std::uint64_t frame_ = 0;
  std::uint32_t seed_ = 0;
  std::uint64_t buttons_ = 0;
  std::uint32_t tone_hz_ = 440;
  std::uint32_t phase_ = 0;
  bool level_high_ = false;
  TestPointerMode pointer_mode_ = TestPointerMode::none;
  std::int16_t axis0_ = -1;
  std::int16_t axis1_ = -1;
  std::int32_t mouse_x_ = 160;
  std::int32_t mouse_y_ = 120;
  bool fire_ = false;
  std::vector<std::uint32_t> framebuffer_;
  std::vector<std::int16_t> samples_;

  sdk::HostLink host_;
  bool has_disk_ = false;
  std::optional<std::vector<std::uint8_t>> disk_;
  std::string disk_name_;
  bool disk_modified_ = false;
  bool disk_write_protected_ = false;
  std::int32_t disk_activity_ = 0;
  bool has_save_ram_ = false;
  std::array<std::uint8_t, 4> save_ram_{};
  std::array<std::uint8_t, 4> disk_ram_{};
  plena_media_unit media_unit_{};
  sdk::InputMap input_map_;
  std::vector<std::string> content_extensions_;
  plena_input_device input_device_{};
  plena_trace_fn trace_fn_ = nullptr;
  void* trace_user_ = nullptr;
  std::string last_trace_line_;
};

}  // namespace plena::cores::test
