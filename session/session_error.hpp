#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plena {

// Kinds 0 to 9 are the core statuses 1 to 10 shifted down by one; the host adds its own
// two, and everything a core returns outside the contract lands on unknown_code.
enum class ErrorKind : uint32_t {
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

struct SessionError {
  ErrorKind kind = ErrorKind::internal;
  std::string message;
  // After a wrong_machine load: the machine the core said the content belongs to.
  std::string detail;
};

// The kind a non-zero core status maps to.
ErrorKind error_kind_from_status(int32_t status);

}  // namespace plena
