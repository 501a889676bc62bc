#pragma once
#include <cstdint>
#include <optional>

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

// Nothing when the definition has no such chip.
Field<std::optional<DiskControllerConfig>> read_chip_flags(const nlohmann::json& document);
Field<std::optional<PsgConfig>> read_sound_chip_params(const nlohmann::json& document,
                                                       std::uint32_t default_divider);

}  // namespace plena::sdk
