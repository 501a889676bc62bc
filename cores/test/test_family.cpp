/*
 * Turns a JSON definition into a test machine and exposes it through a C operation table. Creation
 * goes from cheap checks to lasting effects: the numbers are read and range-checked, the host is
 * asked for its pixel format and told the audio and video formats, and then the remaining settings
 * are gathered into a setup the machine is built from. A failed step returns an error at once,
 * before a machine exists. The C entry point at the end hands the family to the adapter template,
 * which supplies the table.
 */
#include "cores/test/test_family.hpp"

#include <cmath>
#include <optional>

#include "cores/test/test_messages.hpp"
#include "sdk/core_adapter.hpp"
#include "sdk/definition_fields.hpp"

namespace plena::cores::test {

namespace {

using nlohmann::json;

constexpr std::uint64_t default_clock_hz = 3500000;
constexpr std::uint64_t default_tone_hz = 440;
// The machine divides the clock by 50 frames a second, so this lowest value still gives one whole
// tick per frame.
constexpr std::uint64_t lowest_clock_hz = 50;
constexpr std::uint64_t lowest_tone_hz = 20;
constexpr std::uint64_t highest_tone_hz = 20000;

sdk::CoreError error(plena_status code, std::string_view text) { return sdk::CoreError{code, std::string(text)}; }

// A number's integer part, or nothing when it is negative or beyond 64 bits (out of range
// for every use here). A flag counts as 0 or 1 where `flags` allows it; any other JSON
// type is a definition error at the pointer.
sdk::Result<std::optional<std::uint64_t>> read_whole_number(const json& definition, std::string_view pointer,
                                                            std::uint64_t fallback, bool flags) {
  // The result has two layers: the outer error means a wrong type, the empty inner optional a
  // number out of range. A missing field is neither and takes the fallback.
  const json* value = sdk::find_at(definition, pointer);
  if (value == nullptr) {
    return std::optional<std::uint64_t>(fallback);
  }
  if (flags && value->is_boolean()) {
    return std::optional<std::uint64_t>(value->get<bool>() ? 1 : 0);
  }
  // This test must come before the next one, because is_number_integer is also true for unsigned
  // values. The parser stores numbers without a minus sign as unsigned, so a parsed number that
  // gets past here has one.
  if (value->is_number_unsigned()) {
    return std::optional<std::uint64_t>(value->get<std::uint64_t>());
  }
  if (value->is_number_integer()) {
    return std::optional<std::uint64_t>();
  }
  if (value->is_number_float()) {
    const double whole = std::trunc(value->get<double>());
    // The negated comparison also catches NaN, and the upper bound is 2^64, the first value the
    // cast could not hold. So 440.9 gives 440, and -0.5 truncates to zero and is accepted as 0.
    if (!(whole >= 0.0) || whole >= 18446744073709551616.0) {
      return std::optional<std::uint64_t>();
    }
    return std::optional<std::uint64_t>(static_cast<std::uint64_t>(whole));
  }
  return std::unexpected(sdk::definition_error(pointer, sdk::msg::not_number));
}

bool ask_pixel_format(const sdk::HostLink& host) {
  // The host's answer to the request decides whether creation goes on.
  plena_pixel_format_request request{PLENA_PIXEL_XRGB8888};
  return host.send(PLENA_HOST_PIXEL_FORMAT, &request);
}

void announce_formats(const sdk::HostLink& host) {
  // The answers to both announcements are ignored, so a host that declines them does not stop
  // creation.
  plena_audio_format audio{pattern_sample_rate, pattern_channels};
  host.send(PLENA_HOST_AUDIO_FORMAT, &audio);
  plena_video_geometry geometry{pattern_width, pattern_height, pattern_width, pattern_height, 4.0 / 3.0};
  host.send(PLENA_HOST_VIDEO_GEOMETRY, &geometry);
}

void log_created(const sdk::HostLink& host) {
  plena_log_request request{PLENA_LOG_INFO, msg::created.data(), msg::created.size()};
  host.send(PLENA_HOST_LOG, &request);
}

}  // namespace

sdk::Result<std::string> TestFamily::machine_info(std::string_view machine_id) {
  if (machine_id != machine_ids[0]) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::unknown_machine));
  }
  return json{{"id", machine_ids[0]},
              {"pixel_formats", json::array({"xrgb8888"})},
              {"sample_rate", pattern_sample_rate},
              {"channels", pattern_channels}}
      .dump();
}

// The machine id is not examined here; machine_info is where an unknown one is refused.
sdk::Result<std::unique_ptr<TestPatternMachine>> TestFamily::create(std::string_view, const json& definition,
                                                                    sdk::HostLink host) {
  const auto clock = read_whole_number(definition, "/cpu/clock_hz", default_clock_hz, false);
  if (!clock) {
    return std::unexpected(clock.error());
  }
  // Flags are allowed for the tone but not for the clock. True reads as 1 and false as 0, both
  // below 20, so a flag here ends as a range error instead of a type error.
  const auto tone = read_whole_number(definition, "/tone_hz", default_tone_hz, true);
  if (!tone) {
    return std::unexpected(tone.error());
  }
  // The empty optionals are tested first, since the comparisons after them dereference the values.
  if (!*clock || !*tone || **clock < lowest_clock_hz || **tone < lowest_tone_hz || **tone > highest_tone_hz) {
    return std::unexpected(error(PLENA_STATUS_INVALID_ARGUMENT, msg::clock_or_tone_out_of_range));
  }
  // Asked after the numbers have passed, so a definition with a bad clock or tone never reaches
  // the host.
  if (!ask_pixel_format(host)) {
    return std::unexpected(error(PLENA_STATUS_UNSUPPORTED, msg::xrgb8888_refused));
  }
  announce_formats(host);

  auto input_map = sdk::read_input_map(definition);
  if (!input_map) {
    return std::unexpected(std::move(input_map.error()));
  }
  TestPatternMachine::Setup setup;
  for (auto [pointer, flag] :
       {std::pair<std::string_view, bool*>{"/test_save_ram", &setup.has_save_ram}, {"/test_disk", &setup.has_disk}}) {
    if (auto read = sdk::read_bool(definition, pointer, *flag); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  setup.clock_hz = **clock;
  // The range check has capped the tone at 20000, so narrowing loses nothing.
  setup.tone_hz = static_cast<std::uint32_t>(**tone);
  setup.host = host;
  setup.input_map = std::move(*input_map);
  // Extensions of all media kinds go into one list. Entries of the wrong shape are skipped without
  // an error, and a list left empty means that every content is taken.
  if (const auto media = definition.find("media"); media != definition.end() && media->is_object()) {
    for (const auto& [kind, entry] : media->items()) {
      const auto extensions = entry.is_object() ? entry.find("extensions") : entry.end();
      if (!entry.is_object() || extensions == entry.end() || !extensions->is_array()) continue;
      for (const json& extension : *extensions) {
        if (extension.is_string()) setup.content_extensions.push_back(extension.get<std::string>());
      }
    }
  }
  // The setup is moved away here, so the log line uses the separate host parameter. Logging last
  // keeps the message from appearing for a machine that failed to build.
  auto machine = std::make_unique<TestPatternMachine>(std::move(setup));
  log_created(host);
  return machine;
}

}  // namespace plena::cores::test

// C linkage keeps the symbol name unmangled, so it can be found by this exact name.
extern "C" const plena_core_api* plena_core_entry_test(void) {
  return plena::sdk::CoreAdapter<plena::cores::test::TestFamily>::api();
}
