/*
 * Takes names from UTF-8 to the system's form and back, and expects std::system_error for bytes
 * that are not UTF-8.
 */
#include "util/path_text.hpp"

#include <gtest/gtest.h>

#include <system_error>

namespace plena {
namespace {

TEST(PathText, RoundTripOfUtf8) {
  const std::string name =
      "juegos/ma\xC3\xB1"
      "ana/\xE2\x82\xAC.tap";
  EXPECT_EQ(path_to_utf8(cli::utf8_to_wide(name)), name);
  EXPECT_TRUE(cli::utf8_to_wide("").empty());
  EXPECT_EQ(path_to_utf8(std::filesystem::path()), "");
}

TEST(PathText, InvalidUtf8Throws) {
  EXPECT_THROW(cli::utf8_to_wide("juego\xE9.tap"), std::system_error);
  // An overlong form of NUL, which UTF-8 forbids.
  EXPECT_THROW(cli::utf8_to_wide("\xC0\x80"), std::system_error);
#ifndef _WIN32
  // POSIX paths hold any bytes, so the fault shows on conversion.
  EXPECT_THROW(path_to_utf8(std::filesystem::path("juego\xE9.tap")), std::system_error);
#endif
}

}  // namespace
}  // namespace plena
