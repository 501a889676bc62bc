#pragma once
#include <cstdint>
#include <string_view>

#include "sdk/plena_core.h"

namespace plena::sdk {

// The host's error kinds: a failed status s (1 to 10) is kind s - 1; the host adds its own
// two; anything else a core returns is unknown_code.
enum class ErrorKind : std::uint32_t {
  bios_missing = 0,
  content_unrecognized = 1,
  media_unsupported = 2,
  option_invalid = 3,
  state_incompatible = 4,
  invalid_argument = 5,
  buffer_too_small = 6,
  unsupported = 7,
  internal = 8,
  wrong_machine = 9,
  version_mismatch = 10,
  core_not_found = 11,
  unknown_code = 12,
};

ErrorKind error_kind_of_status(plena_status status) noexcept;

// "bios_missing" ... "core_not_found"; "unknown_code" for any larger value.
std::string_view error_kind_name(std::uint32_t kind) noexcept;

}  // namespace plena::sdk
