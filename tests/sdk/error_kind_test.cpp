/*
 * Checks the lookup from kind number to name and the lookup from C status to kind. Both must
 * answer unknown_code for a number outside their range.
 */
#include <gtest/gtest.h>

#include "sdk/error_kind.hpp"

namespace plena::sdk {
namespace {

TEST(ErrorKind, NamesInKindOrder) {
  const char* const names[] = {"bios_missing",       "content_unrecognized", "media_unsupported", "option_invalid",
                               "state_incompatible", "invalid_argument",     "buffer_too_small",  "unsupported",
                               "internal",           "wrong_machine",        "version_mismatch",  "core_not_found"};
  for (std::uint32_t kind = 0; kind < 12; ++kind) {
    EXPECT_EQ(error_kind_name(kind), names[kind]);
  }
  // 12 is the first number past the table; the largest 32-bit value shows that the bound holds far
  // beyond it too.
  EXPECT_EQ(error_kind_name(12), "unknown_code");
  EXPECT_EQ(error_kind_name(0xFFFFFFFF), "unknown_code");
}

TEST(ErrorKind, FailedStatusIsKindOneLess) {
  EXPECT_EQ(error_kind_of_status(PLENA_STATUS_BIOS_MISSING), ErrorKind::bios_missing);
  EXPECT_EQ(error_kind_of_status(PLENA_STATUS_STATE_INCOMPATIBLE), ErrorKind::state_incompatible);
  EXPECT_EQ(error_kind_of_status(PLENA_STATUS_WRONG_MACHINE), ErrorKind::wrong_machine);
  EXPECT_EQ(error_kind_of_status(PLENA_STATUS_OK), ErrorKind::unknown_code);
  // Subtracting one would give 10, which is the version_mismatch kind, but status 11 must still
  // map to unknown_code.
  EXPECT_EQ(error_kind_of_status(11), ErrorKind::unknown_code);
  EXPECT_EQ(error_kind_of_status(-1), ErrorKind::unknown_code);
}

}  // namespace
}  // namespace plena::sdk
