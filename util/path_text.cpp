#include "util/path_text.hpp"

#include <system_error>

#include "util/text_decode.hpp"
#include "util/user_text.hpp"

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

std::filesystem::path argument_path(std::string_view text) {
#ifdef _WIN32
  return utf8_to_wide(text);
#else
  return std::filesystem::path(std::string(text));
#endif
}

}  // namespace cli

std::string path_message_text(const std::filesystem::path& path) {
  try {
    return path_to_utf8(path);
  } catch (const std::system_error&) {
  }
  try {
    const std::u8string bytes = path.u8string();
    return valid_utf8_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const std::exception&) {
    return "?";
  }
}

}  // namespace plena
