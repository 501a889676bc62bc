/*
 * Finds the file on disk that a core asks for by name, looking only in the folders given. The name
 * is first checked as text, then tried in each folder as requested and by its last component
 * alone. A candidate must be a plain file whose resolved location still lies under that folder.
 * Refusals and misses look the same to the caller: no path.
 */
#include "session/linked_files.hpp"

#include <system_error>

#include "session/working_copies.hpp"
#include "util/file_name.hpp"
#include "util/path_text.hpp"

namespace plena {

namespace fs = std::filesystem;

namespace {
// Splits on both kinds of slash and drops empty parts, so "a//b\c" gives a, b and c. The views
// point into `text` and must not outlive it.
std::vector<std::string_view> components(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find_first_of("/\\", start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) out.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// Rebuilds the name with the platform's own separators. Text that cannot be converted, or that
// holds nothing but "." parts, gives no path.
std::optional<fs::path> relative_path_of(std::string_view request) {
  fs::path out;
  try {
    for (std::string_view part : components(request)) {
      if (part == ".") continue;
      out /= cli::utf8_to_wide(part);
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

bool inside(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  // Resolves symbolic links, so a link in the folder that leads elsewhere is judged by its target.
  // It fails for a path that does not exist, which counts as not inside.
  const fs::path real_file = fs::canonical(file, ec);
  if (ec) return false;
  const fs::path real_folder = fs::canonical(folder, ec);
  if (ec) return false;
  const fs::path rel = real_file.lexically_relative(real_folder);
  // Under /a/discs, /a/discs/x.dsk gives "x.dsk" and passes, while /a/y.dsk gives "../y.dsk" and
  // fails. The result is empty when the roots differ, so that is tested before `begin` is read.
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}
}  // namespace

bool linked_name_allowed(std::string_view request) {
  if (request.empty()) return false;
  if (request.find('\0') != std::string_view::npos) return false;
  if (request.front() == '/' || request.front() == '\\') return false;
  // A drive letter ("C:"), and on some systems a named stream, both need a colon.
  if (request.find(':') != std::string_view::npos) return false;
  // Only a whole part counts: "../b" is refused, but "a..b" is an ordinary name.
  for (std::string_view part : components(request)) {
    if (part == "..") return false;
  }
  return true;
}

std::optional<fs::path> find_linked_file(std::string_view request, const std::vector<fs::path>& folders) {
  if (!linked_name_allowed(request)) return std::nullopt;
  const std::string base = last_path_component(request);
  if (base.empty()) return std::nullopt;
  const auto as_requested = relative_path_of(request);
  const auto base_path = relative_path_of(base);
  if (!as_requested || !base_path) return std::nullopt;
  for (const fs::path& folder : folders) {
    // Joining to an empty folder would search the current directory.
    if (folder.empty()) continue;
    // Both forms are tried before moving on, so a bare-name match in the first folder beats a full
    // match in the second.
    for (const fs::path& rel : {*as_requested, *base_path}) {
      const fs::path candidate = folder / rel;
      if (is_plain_file(candidate) && inside(candidate, folder)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace plena
