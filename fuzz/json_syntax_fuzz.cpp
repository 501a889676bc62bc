#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/json_depth.hpp"
#include "util/json_syntax.hpp"

// Any text: the walk's verdict is the JSON library's (a NUL byte aside, which the library
// takes as the end of the text), and a refusal places itself inside the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!plena::json_depth_within(text)) return 0;
  const auto error = plena::json_object_syntax_error(text);
  if (error && (error->what.empty() || error->place.line == 0 || error->place.column == 0)) __builtin_trap();
  if (text.find('\0') != std::string_view::npos) return 0;
  const bool object = nlohmann::json::parse(text, nullptr, false, false).is_object();
  if (object == error.has_value()) __builtin_trap();
  return 0;
}
