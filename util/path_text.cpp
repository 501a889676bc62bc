#include "util/path_text.hpp"

#include <system_error>

#include "util/text_decode.hpp"

namespace plena {

namespace {
[[noreturn]] void throw_not_unicode() {
  throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence), "texto que no es UTF-8 valido");
}
}  // namespace

std::string path_to_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();  // throws on Windows for an unpaired surrogate
  std::string out(text.begin(), text.end());
  // On POSIX the conversion passes the bytes through; hold it to the same strictness.
  if (!is_valid_utf8(out)) throw_not_unicode();
  return out;
}

namespace cli {

std::filesystem::path utf8_to_wide(std::string_view text) {
  if (!is_valid_utf8(text)) throw_not_unicode();
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace cli
}  // namespace plena
