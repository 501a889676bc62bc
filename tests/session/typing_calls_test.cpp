#include "session/typing_calls.hpp"

#include <gtest/gtest.h>

namespace plena {
namespace {

TEST(TypingCalls, OptionsAreWrittenWithEveryMember) {
  EXPECT_EQ(typing_options_json(TypingOptions{}).dump(),
            R"({"fast":false,"method":"type","new":false,"numbering":null,"on_syntax_error":"skip",)"
            R"("on_unknown_char":"skip","run":false})");
  TypingOptions options;
  options.method = TypingMethod::inject;
  options.new_program = true;
  options.run = true;
  options.fast = true;
  options.numbering = LineNumbering{10, 5};
  options.on_unknown_char = TypingErrorAction::stop;
  options.on_syntax_error = TypingErrorAction::stop;
  EXPECT_EQ(typing_options_json(options).dump(),
            R"({"fast":true,"method":"inject","new":true,"numbering":{"start":10,"step":5},)"
            R"("on_syntax_error":"stop","on_unknown_char":"stop","run":true})");
}

TEST(TypingCalls, AProgramWithANulIsRefusedBeforeTheCore) {
  const CoreHost host;  // no core: reaching it would crash
  const auto loaded = basic_load(host, std::string_view("10 PRINT\0", 9), TypingOptions{});
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().kind, ErrorKind::invalid_argument);
  EXPECT_EQ(loaded.error().message, "basic_load: el texto tiene un caracter nulo");
}

}  // namespace
}  // namespace plena
