/*
 * Turns names of contents and files into text that can serve as one file name, and keeps such
 * names within a length limit. content_file_name takes the last component and then replaces
 * refused characters; content_keep_name lets a name stand only when that function would leave it
 * unchanged. escaped_file_name makes the input content_keep_name takes, and its `escaped` flag
 * says that '%' is already written out. The two shortening functions share one check text, whose
 * length their arithmetic relies on.
 */
#include "util/file_name.hpp"

#include <cstdint>
#include <span>

#include <fmt/format.h>

#include "util/ascii.hpp"
#include "util/crc32.hpp"
#include "util/text_decode.hpp"
#ifdef _WIN32
#include "util/wide_text.hpp"
#endif

namespace plena {

namespace {
// The result points into the caller's text, and is empty when the name ends with a separator.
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
  // Tested after the drive letter goes, so "C:.." gives an empty text too.
  if (last == "." || last == "..") return {};
  return std::string(last);
}

namespace {
constexpr std::string_view refused_in_names = "/\\:*?\"<>|";

bool refused_in_name(char c) {
  // Unsigned, because where char is signed the bytes of non-ASCII characters would be negative and
  // count as control characters.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f || refused_in_names.find(c) != std::string_view::npos;
}
}  // namespace

std::string content_file_name(std::string_view name) {
  std::string text;
  if (is_valid_utf8(name)) {
    text = last_path_component(name);
  } else {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    text = last_path_component(decode_text(std::span(bytes, name.size())));
  }
  for (char& c : text) {
    if (refused_in_name(c)) c = '_';
  }
  if (text.empty() || text == "." || text == "..") return std::string(no_content_file_name);
  return text;
}

EscapedFileName escaped_file_name(const std::filesystem::path& name) {
  const auto& native = name.native();
#ifdef _WIN32
  // Each unit that is half of no pair; once there is one, each '%' as well.
  const auto write = [&native](bool percent) {
    EscapedFileName out;
    for (std::size_t at = 0; at < native.size(); ++at) {
      const wchar_t unit = native[at];
      const bool pair = unit >= 0xD800 && unit <= 0xDBFF && at + 1 < native.size() && native[at + 1] >= 0xDC00 &&
                        native[at + 1] <= 0xDFFF;
      const bool lone = !pair && unit >= 0xD800 && unit <= 0xDFFF;
      if (lone) {
        out.text += fmt::format("%{:04X}", static_cast<unsigned>(unit));
        out.escaped = true;
      } else if (percent && unit == L'%') {
        out.text += "%25";
      } else {
        out.text += to_utf8(std::wstring_view(native).substr(at, pair ? 2 : 1));
        // Steps over the second half, which would otherwise be taken for a lone one.
        if (pair) ++at;
      }
    }
    return out;
  };
  // The first pass finds out whether any unit needs escaping; without one, "100%.tap" keeps its
  // '%'.
  const EscapedFileName plain = write(false);
  return plain.escaped ? write(true) : plain;
#else
  if (is_valid_utf8(native)) return {native, false};
  std::string text;
  std::string_view rest = native;
  while (!rest.empty()) {
    const std::size_t length = utf8_sequence_length(rest);
    // '%' is escaped too, so that a literal "%F1" (written "%25F1") differs from the byte F1
    // (written "%F1").
    if (length == 0 || rest.front() == '%') {
      text += fmt::format("%{:02X}", static_cast<unsigned char>(rest.front()));
      rest.remove_prefix(1);
    } else {
      text += rest.substr(0, length);
      rest.remove_prefix(length);
    }
  }
  return {std::move(text), true};
#endif
}

std::string content_keep_name(const EscapedFileName& name, std::uint32_t crc) {
  if (!name.escaped && content_file_name(name.text) == name.text) return name.text;
  std::string text;
  for (const char c : name.text) {
    // In an escaped name each '%' already belongs to an escape, and writing it again would turn
    // "%F1" into "%25F1".
    if (refused_in_name(c) || (!name.escaped && c == '%')) {
      text += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      text += c;
    }
  }
  const auto dot = text.rfind('.');
  // A dot that starts the name opens no extension, so the check then goes at the end.
  const bool has_extension = dot != std::string::npos && dot != 0;
  const std::string check = fmt::format(" {{{:08x}}}", crc);
  return has_extension ? text.substr(0, dot) + check + text.substr(dot) : text + check;
}

namespace {

// "~" and eight hexadecimal digits.
constexpr std::size_t check_length = 9;

std::string check_text(std::span<const std::uint8_t> bytes) { return fmt::format("~{:08x}", crc32_of(bytes)); }

}  // namespace

std::string fitted_file_name(std::string_view stem, std::string_view tail, std::size_t limit) {
  if (stem.size() + tail.size() <= limit) return std::string(stem) + std::string(tail);
  // The comparison keeps the unsigned subtraction from wrapping. With a limit of 255 and a tail of
  // 6 bytes, the stem gets 240: 240 + 9 + 6 = 255.
  const std::size_t room = limit > tail.size() + check_length ? limit - tail.size() - check_length : 0;
  std::string out(utf8_prefix(stem, room));
  out += check_text(std::span(reinterpret_cast<const std::uint8_t*>(stem.data()), stem.size()));
  out += tail;
  return out;
}

// The cut falls at the end of the name, so an extension there is lost: with a limit of 255, 246
// units stay before the check.
std::filesystem::path shortened_file_name(const std::filesystem::path& name, std::size_t limit) {
  const auto& native = name.native();
  if (native.size() <= limit) return name;
  const std::size_t room = limit > check_length ? limit - check_length : 0;
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(native.data()),
                               native.size() * sizeof(std::filesystem::path::value_type));
#ifdef _WIN32
  std::wstring out = native.substr(0, room);
  // Never half of a character of two units.
  if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
  for (const char c : check_text(bytes)) out += static_cast<wchar_t>(c);
  return std::filesystem::path(out);
#else
  std::string out(utf8_prefix(native, room));
  out += check_text(bytes);
  return std::filesystem::path(out);
#endif
}

// Folders do not count towards the length.
bool file_name_fits(const std::filesystem::path& path) {
  return path.filename().native().size() <= max_file_name_length;
}

}  // namespace plena
