/*
 * The operations a host calls on the test pattern machine: loading content, running, tracing,
 * reading picture and sound, input, saved state and memory. Content is reduced to a CRC-32 that
 * seeds the pattern. Time is the tick count `tick_`, and `run_ticks` ends a frame whenever it
 * reaches a multiple of `ticks_per_frame_`. Picture, sound and memory are handed out as pointers
 * into the machine's own buffers, not as copies.
 */
#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "cores/test/test_messages.hpp"
#include "cores/test/test_pattern_machine.hpp"
#include "sdk/bytes.hpp"
#include "sdk/state_fields.hpp"
#include "util/file_name.hpp"

namespace plena::cores::test {

namespace {

constexpr std::string_view state_block = "test";
constexpr std::uint16_t state_version = 2;
constexpr double display_aspect = 4.0 / 3.0;

// The picture's CRC-32 with each pixel stored least significant byte first: blue, green,
// red, then the unused byte.
std::uint32_t picture_crc(std::span<const std::uint32_t> pixels) {
  // On a little-endian host the pixels already lie in the wanted order and need no copy. Elsewhere
  // 0x00112233 is written out as 33 22 11 00, so both kinds of host get the same CRC.
  if constexpr (std::endian::native == std::endian::little) {
    return crc32_of(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size_bytes()));
  } else {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels.size_bytes());
    for (std::uint32_t pixel : pixels) {
      sdk::append_u32_le(bytes, pixel);
    }
    return crc32_of(bytes);
  }
}

}  // namespace

void TestPatternMachine::reset(std::uint32_t) { reset(); }

sdk::Result<void> TestPatternMachine::load_content(const sdk::ContentView& content) {
  // A file its definition does not declare would only tint the bars: the run would look
  // as if the machine had taken it.
  const std::string extension = lowercase_extension(content.name);
  // A name without an extension, or a machine that declares none, passes this test.
  const bool undeclared =
      !extension.empty() && !content_extensions_.empty() &&
      std::find(content_extensions_.begin(), content_extensions_.end(), extension) == content_extensions_.end();
  // The extension "nada" is refused even when it is declared.
  if (extension == "nada" || undeclared) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED,
                                          fmt::format(fmt::runtime(msg::content_unrecognized), content.name)});
  }
  // The tint and shift of the bars change at the next frame end.
  set_seed(crc32_of(content.bytes));
  return {};
}

void TestPatternMachine::run_frame() {
  run();
  write_trace_line();
  // Counts down once per `run_frame`; `run_ticks` leaves it alone.
  if (disk_activity_ > 0) {
    --disk_activity_;
  }
}

void TestPatternMachine::run_ticks(std::uint64_t ticks) {
  // A step never crosses a frame end, so a frame left half done is completed by the next
  // run, which then lasts only the rest of it.
  while (ticks > 0) {
    // With 100 ticks a frame, `tick_` at 250 and 120 to run, the first step is 50 and ends the
    // frame at 300; the second runs the other 70 and leaves the next frame open.
    const std::uint64_t step = std::min(ticks, ticks_per_frame_ - tick_ % ticks_per_frame_);
    tick_ += step;
    ticks -= step;
    if (tick_ % ticks_per_frame_ == 0) {
      end_frame();
      write_trace_line();
    }
  }
}

void TestPatternMachine::write_trace_line() {
  // Returning here spares the CRC over the whole picture when nobody listens.
  if (trace_fn_ == nullptr) {
    return;
  }
  // Kept in a member, so the text passed to the callback lasts until the next trace line replaces
  // it.
  last_trace_line_ = fmt::format(fmt::runtime(msg::trace_line), frame_, tick_, picture_crc(framebuffer_));
  trace_fn_(trace_user_, last_trace_line_.c_str(), last_trace_line_.size());
}

void TestPatternMachine::trace(plena_trace_fn fn, void* user) {
  trace_fn_ = fn;
  trace_user_ = user;
}

// The fourth value is the row pitch in bytes, four to a pixel.
plena_video_frame TestPatternMachine::video() const {
  return plena_video_frame{framebuffer_.data(), pattern_width,        pattern_height,
                           pattern_width * 4,   PLENA_PIXEL_XRGB8888, display_aspect};
}

plena_audio_buffer TestPatternMachine::audio() const {
  return plena_audio_buffer{samples_.data(), pattern_sample_frames, pattern_channels, pattern_sample_rate};
}

// The span refers to the member `input_device_`, which the next call overwrites. With no device on
// the port, or one of a type not listed in the switch, the kind is a joystick.
std::span<const plena_input_device> TestPatternMachine::input_devices() {
  const JoystickDevice* device = port_device();
  if (device == nullptr) {
    input_device_ = plena_input_device{PLENA_INPUT_JOYSTICK, "joystick", "Joystick"};
  } else {
    std::uint32_t kind = PLENA_INPUT_JOYSTICK;
    switch (device->device) {
      case JoystickDeviceType::mouse: kind = PLENA_INPUT_MOUSE; break;
      case JoystickDeviceType::paddle: kind = PLENA_INPUT_PADDLES; break;
      case JoystickDeviceType::analog_joystick: kind = PLENA_INPUT_ANALOG; break;
      case JoystickDeviceType::lightgun: kind = PLENA_INPUT_LIGHTGUN; break;
      default: break;
    }
    // The table's ids and labels are NUL-terminated constants.
    input_device_ = plena_input_device{kind, device->id.data(), device->label.data()};
  }
  return std::span<const plena_input_device>(&input_device_, 1);
}

sdk::Result<void> TestPatternMachine::set_input(std::uint32_t port, const plena_input_state& state) {
  // Port 0 is the only one; any other is refused before the input state is touched.
  if (port != 0) {
    return std::unexpected(sdk::CoreError{PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::bad_port)});
  }
  apply_input(state);
  return {};
}

// One field list serves both saving and loading, so the two cannot drift apart; `Self` is const
// when saving. The picture, the samples and the disk activity count are not among the fields.
template <class Io, class Self>
void TestPatternMachine::walk(Io& io, Self& self) {
  io.block(state_block, state_version, self, [](auto& io, auto& m) {
    io.field("tick", m.tick_);
    io.field("frame", m.frame_);
    io.field("seed", m.seed_);
    io.field("buttons", m.buttons_);
    io.field("tone_hz", m.tone_hz_);
    io.field("phase", m.phase_);
    io.field("level_high", m.level_high_);
    io.field("axis0", m.axis0_);
    io.field("axis1", m.axis1_);
    io.field("mouse_x", m.mouse_x_);
    io.field("mouse_y", m.mouse_y_);
    io.field("fire", m.fire_);
  });
}

void TestPatternMachine::save_state(sdk::StateWriter& writer) const {
  sdk::StateSave io(writer);
  walk(io, *this);
}

void TestPatternMachine::load_state(sdk::StateReader& reader) {
  sdk::StateLoad io(reader);
  walk(io, *this);
}

// The views point at live storage, so writes through them change the machine. Both kinds need
// `has_save_ram_`, and the medium also needs a loaded disk; anything else is reported as
// unsupported.
sdk::Result<plena_memory_view> TestPatternMachine::memory(std::uint32_t kind) {
  if (has_save_ram_ && kind == PLENA_MEMORY_SAVE_RAM) {
    return plena_memory_view{save_ram_.data(), save_ram_.size()};
  }
  if (has_save_ram_ && kind == PLENA_MEMORY_MEDIUM && disk_loaded()) {
    return plena_memory_view{disk_ram_.data(), disk_ram_.size()};
  }
  return std::unexpected(sdk::CoreError{PLENA_STATUS_UNSUPPORTED, std::string(msg::memory_unavailable)});
}

// Gives the frame and tick counts as a JSON object, such as {"frame":3,"tick":300}.
std::string TestPatternMachine::registers() const { return nlohmann::json{{"frame", frame_}, {"tick", tick_}}.dump(); }

}  // namespace plena::cores::test
