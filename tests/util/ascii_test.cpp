/*
 * Checks that changing case touches ASCII letters alone and leaves digits, accented letters and
 * signs as they are.
 */
#include "util/ascii.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

TEST(Ascii, ChangesOnlyAsciiLettersCase) {
  EXPECT_EQ(ascii_lower("ZX Spectrum +2A Ñ"), "zx spectrum +2a Ñ");
  EXPECT_EQ(ascii_upper("z80 á@[`{"), "Z80 á@[`{");
  EXPECT_EQ(ascii_upper(""), "");
}

}  // namespace
}  // namespace plena
