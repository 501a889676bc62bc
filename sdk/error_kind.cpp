/*
 * Maps a core's numeric status to the host's error kind, and a kind's number to its fixed text.
 */
#include "sdk/error_kind.hpp"

#include <array>

namespace plena::sdk {

namespace {

// Indexed by ErrorKind value, so the order must match the enum; unknown_code (12) lies just past
// the end and takes the fallback.
constexpr std::array<std::string_view, 12> kind_names = {
    "bios_missing",       "content_unrecognized", "media_unsupported", "option_invalid",
    "state_incompatible", "invalid_argument",     "buffer_too_small",  "unsupported",
    "internal",           "wrong_machine",        "version_mismatch",  "core_not_found",
};

}  // namespace

ErrorKind error_kind_of_status(plena_status status) noexcept {
  if (status >= PLENA_STATUS_BIOS_MISSING && status <= PLENA_STATUS_WRONG_MACHINE) {
    return static_cast<ErrorKind>(status - 1);
  }
  return ErrorKind::unknown_code;
}

std::string_view error_kind_name(std::uint32_t kind) noexcept {
  return kind < kind_names.size() ? kind_names[kind] : std::string_view("unknown_code");
}

}  // namespace plena::sdk
