#include "archive/path_text.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <span>

#include "archive/messages.hpp"
#include "archive/utf8.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::archive {

std::string utf8_of(const std::filesystem::path& path) {
  try {
    return path_to_utf8(path);
  } catch (...) {
  }
  const auto& native = path.native();
  // Outside a template both branches of an if constexpr are compiled, so the platform
  // decides by the preprocessor.
#ifdef _WIN32
  // UTF-16 with an unpaired surrogate.
  std::u16string units(native.begin(), native.end());
  return utf16_to_utf8(std::span(reinterpret_cast<const std::uint16_t*>(units.data()), units.size()));
#else
  return native;
#endif
}

std::filesystem::path path_of(std::string_view text) {
#ifdef _WIN32
  const std::string valid = valid_utf8(text);
  return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
#else
  return std::filesystem::path(std::string(text));
#endif
}

}  // namespace plena::archive
