/*
 * Supplies a tiny emulator core whose behaviour a test scripts through the JSON definition it
 * passes at creation. Family::create reads that definition, agrees formats with the host and
 * returns a Machine, and CoreAdapter wraps both into the C function table returned at the end.
 * Nearly everything observable derives from one counter: run_frame advances it, and the picture,
 * sound, tape activity, trace line and saved state all follow from it, so a test can tell which
 * frame it is looking at.
 */
#include "session/session_fake_core.hpp"

#include <array>
#include <memory>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "sdk/core_adapter.hpp"

namespace plena::test {

namespace {

using sdk::CoreError;
using sdk::Result;

struct Machine {
  explicit Machine(sdk::HostLink link) : host(link) {}

  sdk::HostLink host;
  uint64_t frames = 0;
  // Frame count at which run_frame fails once; a negative value means it never does.
  int64_t fail_run_at = -1;
  uint32_t channels = 0;
  // The tape counts as active from tape_from up to but not including tape_to. With both at 0 it
  // never does.
  uint64_t tape_from = 0;
  uint64_t tape_to = 0;
  // Affects loading alone: states can still be saved. no_states is the opposite case and makes
  // saving fail.
  bool refuse_states = false;
  bool no_states = false;
  std::vector<plena_media_unit> units;
  // The whole 4 by 2 picture, one 32-bit value per pixel, which gives the 16 bytes per row
  // reported by video.
  std::array<uint32_t, 8> pixels{};
  std::vector<int16_t> samples;
  std::array<uint8_t, 16> ram{};
  plena_trace_fn trace_fn = nullptr;
  void* trace_user = nullptr;

  // Just the counter goes back to 0; options, units, RAM and a pending failure stay as they were.
  void reset(uint32_t) { frames = 0; }

  Result<void> load_content(const sdk::ContentView& content) {
    // This one name stands for unrecognised content. Anything else is accepted without looking at
    // its bytes.
    if (content.name == "mal.nada") {
      return std::unexpected(CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, "contenido no reconocido: 'mal.nada'"});
    }
    return {};
  }
  const std::vector<plena_media_unit>& media_list() const { return units; }
  Result<void> media_insert(uint32_t unit, const sdk::ContentView&) {
    if (unit >= units.size())
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "media_insert: esa unidad no existe"});
    return {};
  }
  void media_eject(uint32_t) {}
  plena_media_position media_position(uint32_t) const {
    return {0, 1, static_cast<uint8_t>(frames >= tape_from && frames < tape_to ? 1 : 0)};
  }
  void media_control(uint32_t, uint32_t) {}
  Result<std::span<const uint8_t>> media_save(uint32_t) const {
    return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "media_save: no hay cinta puesta"});
  }

  Result<void> run_frame() {
    // With fail_run_at 3, three calls succeed, the fourth fails and the fifth succeeds. The mark
    // is cleared before returning and the counter does not move, so without clearing it each retry
    // would fail again.
    if (fail_run_at >= 0 && frames == static_cast<uint64_t>(fail_run_at)) {
      fail_run_at = -1;
      return std::unexpected(CoreError{PLENA_STATUS_INTERNAL, "run_frame: fallo de prueba"});
    }
    ++frames;
    // Every pixel carries the frame number, so one pixel is enough to identify the picture.
    pixels.fill(static_cast<uint32_t>(frames));
    if (trace_fn != nullptr) {
      const std::string line = fmt::format("FRAME={:06} RAM={:02x}", frames, fmt::join(ram, ""));
      // The line is a local string, so the receiver must copy what it wants to keep before it
      // returns. Frame 1 with clear RAM starts with FRAME=000001 and ends in 32 zeros.
      trace_fn(trace_user, line.data(), line.size());
    }
    return {};
  }
  void run_ticks(uint64_t) {}
  plena_video_frame video() const { return {pixels.data(), 4, 2, 16, PLENA_PIXEL_XRGB8888, 2.0}; }
  plena_audio_buffer audio() {
    // Each sample holds the frame number cut to 16 bits. Without channels the buffer is empty and
    // audio reports 0 frames. The next call overwrites the samples, so they have to be used before
    // it.
    samples.assign(std::size_t{100} * channels, static_cast<int16_t>(frames));
    return {samples.data(), channels == 0 ? 0u : 100u, channels, 44100};
  }
  std::vector<plena_input_device> devices{{2, "keyboard", "Teclado"}};
  const std::vector<plena_input_device>& input_devices() const { return devices; }
  Result<void> set_input(uint32_t port, const plena_input_state&) {
    if (port != 0) return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, "set_input: puerto invalido"});
    return {};
  }
  Result<void> save_state(sdk::StateWriter& writer) const {
    if (no_states) return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "esta maquina no guarda estados"});
    // Block name, version and field order must match load_state. Just the counter is stored, so
    // RAM and options do not travel with a state.
    writer.begin_block("sfake", 1);
    writer.put_u64(frames);
    writer.end_block();
    return {};
  }
  void load_state(sdk::StateReader& reader) {
    if (refuse_states) {
      // Failure is reported through the reader, since this function returns nothing. Returning at
      // once leaves the machine as it was.
      reader.fail("estado rechazado");
      return;
    }
    reader.begin_block("sfake", 1);
    reader.read_u64("frames", frames);
    reader.end_block();
    // Redraws the picture so that it matches the restored frame before another one is run.
    pixels.fill(static_cast<uint32_t>(frames));
  }
  Result<plena_memory_view> memory(uint32_t kind) {
    if (kind != PLENA_MEMORY_SYSTEM_RAM) {
      return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "la maquina falsa no expone esa memoria"});
    }
    // The view points at the live array, so bytes written through it show up in the next trace
    // line.
    return plena_memory_view{ram.data(), ram.size()};
  }
  std::string options() const { return "[]"; }
  Result<uint8_t> set_option(std::string_view id, const nlohmann::json&) {
    // The value is ignored: naming the option is enough to turn refusal on, and no option turns it
    // off again.
    if (id == "refuse_states") {
      refuse_states = true;
      return 0;
    }
    if (id == "ok") return 1;
    return std::unexpected(CoreError{PLENA_STATUS_OPTION_INVALID, fmt::format("opcion desconocida: {}", id)});
  }
  void trace(plena_trace_fn fn, void* user) {
    // A null function ends the tracing, because run_frame checks for it before building a line.
    trace_fn = fn;
    trace_user = user;
  }
  std::string registers() const { return "{}"; }
};

// Describes the core to CoreAdapter: its names, the machine ids it offers and how to create one.
// Both ids give the same machine, since create ignores which was asked for.
struct Family {
  static constexpr const char* id = "sfake";
  static constexpr const char* name = "Maquina de sesion";
  static constexpr const char* version = "1.2.3";
  static constexpr const char* machine_ids[] = {"sfake-a", "sfake-b"};
  using Machine = test::Machine;
  static constexpr bool load_state_into_copy = true;

  static std::string machine_info(std::string_view machine) { return fmt::format("{{\"id\":\"{}\"}}", machine); }

  static Result<std::unique_ptr<Machine>> create(std::string_view, const nlohmann::json& definition,
                                                 sdk::HostLink host) {
    // Lets a test choose the exact message of a failed creation; it is checked first, so the host
    // receives no request.
    if (definition.contains("create_error")) {
      return std::unexpected(CoreError{PLENA_STATUS_INVALID_ARGUMENT, definition["create_error"].get<std::string>()});
    }
    plena_pixel_format_request format{PLENA_PIXEL_XRGB8888};
    // The picture exists in this format alone, so a host that refuses it can't use the machine.
    // The audio and geometry messages below are sent without checking the answer.
    if (!host.send(PLENA_HOST_PIXEL_FORMAT, &format)) {
      return std::unexpected(CoreError{PLENA_STATUS_UNSUPPORTED, "el programa no acepta el formato XRGB8888"});
    }
    auto machine = std::make_unique<Machine>(host);
    machine->fail_run_at = definition.value("fail_run_at", int64_t{-1});
    machine->refuse_states = definition.value("refuse_states", false);
    machine->no_states = definition.value("no_states", false);
    // Expects an array of two numbers. Without it channels stays 0 and the machine is silent.
    if (definition.contains("audio")) {
      plena_audio_format audio{definition["audio"][0].get<uint32_t>(), definition["audio"][1].get<uint32_t>()};
      host.send(PLENA_HOST_AUDIO_FORMAT, &audio);
      machine->channels = audio.channels;
    }
    if (definition.value("geometry", false)) {
      plena_video_geometry geometry{4, 2, 4, 2, 2.0};
      host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
    }
    if (definition.contains("tape_active")) {
      machine->tape_from = definition["tape_active"][0].get<uint64_t>();
      machine->tape_to = definition["tape_active"][1].get<uint64_t>();
      // Adds the single media unit a machine can have. Without tape_active the list is empty and
      // media_insert refuses every unit number.
      machine->units.push_back(plena_media_unit{PLENA_MEDIA_TAPE, "Cinta", nullptr, 0, 0, 0, 0, 0});
    }
    return machine;
  }
};

}  // namespace

const plena_core_api* session_fake_entry() { return sdk::CoreAdapter<Family>::api(); }

}  // namespace plena::test
