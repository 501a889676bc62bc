/*
 * Checks that a program text holding a NUL is refused with an error.
 */
#include "session/typing_calls.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

TEST(TypingCalls, AProgramWithANulIsRefusedBeforeTheCore) {
  const CoreHost host;  // no core: reaching it would crash
  // The length is given because a view of the bare literal would end at the NUL, after 8
  // characters.
  const auto loaded = basic_load(host, std::string_view("10 PRINT\0", 9), TypingOptions{});
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(loaded.error().message, "basic_load: el texto tiene un caracter nulo");
}

}  // namespace
}  // namespace plena
