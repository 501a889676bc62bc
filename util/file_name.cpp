#include "util/file_name.hpp"

#include <cstdint>
#include <span>

#include "util/ascii.hpp"
#include "util/text_decode.hpp"

namespace plena {

namespace {
std::string_view last_component_view(std::string_view name) {
  const auto sep = name.find_last_of("/\\");
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  return name;
}
}  // namespace

std::string lowercase_extension(std::string_view name) {
  const std::string_view last = last_component_view(name);
  const auto dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return ascii_lower(last.substr(dot + 1));
}

std::string last_path_component(std::string_view name) {
  std::string_view last = last_component_view(name);
  // "C:game.tap" is relative to the current folder of drive C on Windows.
  if (last.size() >= 2 && last[1] == ':' &&
      ((last[0] >= 'A' && last[0] <= 'Z') || (last[0] >= 'a' && last[0] <= 'z'))) {
    last.remove_prefix(2);
  }
  if (last == "." || last == "..") return {};
  return std::string(last);
}

std::string content_file_name(std::string_view name) {
  std::string text;
  if (is_valid_utf8(name)) {
    text = last_path_component(name);
  } else {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    text = last_path_component(decode_text(std::span(bytes, name.size())));
  }
  constexpr std::string_view refused = "/\\:*?\"<>|";
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || refused.find(c) != std::string_view::npos) c = '_';
  }
  if (text.empty() || text == "." || text == "..") return std::string(no_content_file_name);
  return text;
}

}  // namespace plena
