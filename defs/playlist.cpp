/*
 * Reads .m3u lists into absolute or folder-relative entries and names entries for display.
 * read_playlist goes through the text line by line, skips blank lines and comments, and gives up
 * with an error at the first unusable line, so a list is returned whole or not at all.
 */
#include <fmt/format.h>

#include "defs/content_file.hpp"
#include "util/ascii.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena {

namespace {

constexpr std::string_view utf8_signature = "\xEF\xBB\xBF";

std::unexpected<ContentError> list_failure(const std::filesystem::path& list, std::string_view text) {
  return std::unexpected(ContentError{1, fmt::format("{}: {}", path_message_text(list), text)});
}

// The end is trimmed first, which also removes the "\r" of Windows line ends. Some other character
// is then sure to remain, so the search for the start cannot fail.
std::string_view trim_line(std::string_view line) {
  const auto last = line.find_last_not_of(" \t\r");
  if (last == std::string_view::npos) return {};
  line = line.substr(0, last + 1);
  return line.substr(line.find_first_not_of(" \t"));
}

}  // namespace

// The case of the extension does not matter: "GAMES.M3U" counts as well.
bool is_playlist(const std::filesystem::path& path) {
  try {
    const std::u8string extension = path.extension().u8string();
    return ascii_lower(std::string(extension.begin(), extension.end())) == ".m3u";
  } catch (const std::exception&) {
    return false;  // a name that is not Unicode cannot end in .m3u
  }
}

std::expected<Playlist, ContentError> read_playlist(const std::filesystem::path& path) {
  auto bytes = read_file(path, max_playlist_bytes);
  if (!bytes) {
    // Code 0 marks a list that does not exist; other read failures and bad contents use 1.
    return std::unexpected(ContentError{bytes.error().kind == FileErrorKind::missing ? 0 : 1, bytes.error().message});
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The signature would otherwise become part of the first name, or hide the '#' of a first
  // comment.
  if (text.starts_with(utf8_signature)) text.remove_prefix(utf8_signature.size());

  const std::filesystem::path folder = path.parent_path();
  Playlist list{path, {}};
  std::size_t line_number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines and comments are skipped, so the number in a message is the
    // line's real position in the file.
    ++line_number;

    line = trim_line(line);
    if (line.empty() || line.front() == '#') continue;
    // Lists are often written on Windows; the entries are the same files elsewhere.
    std::string name(line);
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    // A name stops at a NUL byte on the way to the system: the rest would open another file.
    if (name.find('\0') != std::string::npos) {
      return list_failure(path, fmt::format("la linea {} tiene un byte nulo", line_number));
    }
    if (!is_valid_utf8(name)) {
      return list_failure(path, fmt::format("la linea {} no es texto UTF-8 valido", line_number));
    }
    const std::filesystem::path entry = cli::utf8_to_wide(name);
    // Refusing nested lists also rules out lists that name each other in a circle.
    if (is_playlist(entry)) return list_failure(path, "una lista .m3u no puede nombrar otra");
    // Tested before adding, so a list with exactly the maximum passes and the next entry fails.
    if (list.entries.size() == max_playlist_entries) {
      return list_failure(path, fmt::format("la lista tiene mas de {} archivos", max_playlist_entries));
    }
    // Relative names start at the list's folder: in /games/a.m3u the line "d\1.dsk" becomes
    // /games/d/1.dsk.
    list.entries.push_back({entry.is_absolute() ? entry : folder / entry, {}});
  }
  if (list.entries.empty()) return list_failure(path, "la lista no nombra ningun archivo");
  return list;
}

// A member name is split at '/' only, so a backslash in it is kept as part of the name:
// "x/a\b.dsk" shows as "a\b.dsk". A path is split at either separator.
std::string content_display_name(const PlaylistEntry& entry) {
  const std::string name = entry.member.empty() ? path_message_text(entry.path) : entry.member;
  const auto separator = entry.member.empty() ? name.find_last_of("/\\") : name.rfind('/');
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

}  // namespace plena
