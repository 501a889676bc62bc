#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sdk/definition_fields.hpp"

namespace plena::sdk {

struct DriveGeometry {
  std::uint32_t sides = 2;
  std::uint32_t tracks = 80;
  bool fitted = true;
};

// The "upd765a" chip's parameters; drive B defaults to double-sided 80 tracks.
struct DiskControllerConfig {
  DriveGeometry drive_b;
  bool speedlock_hack = true;
};

enum class StereoMode : std::uint8_t { mono = 0, abc = 1, acb = 2 };

// The first sound generator's parameters.
struct PsgConfig {
  std::uint32_t clock_divider = 2;
  std::uint8_t port_a_input = 255;
  StereoMode stereo = StereoMode::mono;
  bool is_ay_3_8912 = false;
  bool is_ym2149 = false;
};

// The first element of "chips" that is an object whose "type" is one of `types`; other
// elements are passed over, and a definition without "chips" has no such chip. A "type"
// that is not a text or "params" that are not an object are definition errors.
struct ChipEntry {
  std::string pointer;  // "/chips/{index}"
  std::string type;
  const nlohmann::json* params = nullptr;  // null when absent
  std::size_t index = 0;
};

Field<std::optional<ChipEntry>> find_chip(const nlohmann::json& document, std::span<const std::string_view> types);

// Nothing when the definition has no such chip.
Field<std::optional<DiskControllerConfig>> read_chip_flags(const nlohmann::json& document);
Field<std::optional<PsgConfig>> read_sound_chip_params(const nlohmann::json& document, std::uint32_t default_divider);

}  // namespace plena::sdk
