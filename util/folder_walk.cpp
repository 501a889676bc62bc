/*
 * Lists folders with the size and last write time of their files, and makes folders together with
 * the missing ones above them. The Windows branch makes paths absolute and sends them through
 * long_path_form before a system call, since that function leaves relative ones alone; the other
 * branch uses std::filesystem. Write times come out in one unit on both: Windows already supplies
 * it, and file_time_ticks converts to it elsewhere. A listing that fails partway returns its error
 * without the entries read so far.
 */
#include "util/folder_walk.hpp"

#include <chrono>

#ifdef _WIN32
#include <windows.h>
#endif

#include "util/file_write_calls.hpp"

namespace plena {

namespace fs = std::filesystem;

std::int64_t file_time_ticks(fs::file_time_type time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto since_1970 = std::chrono::duration_cast<Ticks>(std::chrono::file_clock::to_sys(time).time_since_epoch());
  // Moves the start from 1970 back to 1601: one second after the start of 1970 gives
  // 116444736010000000.
  return since_1970.count() + 116444736000000000;
}

#ifdef _WIN32

fs::path long_path_form(const fs::path& path) {
  std::wstring text = path.native();
  if (!path.is_absolute() || text.starts_with(L"\\\\?\\")) return path;
  for (wchar_t& c : text) {
    if (c == L'/') c = L'\\';
  }
  // The prefixed form takes no "." or ".." and no doubled separators.
  text = fs::path(text).lexically_normal().native();
  if (text.starts_with(L"\\\\")) return fs::path(L"\\\\?\\UNC\\" + text.substr(2));
  return fs::path(L"\\\\?\\" + text);
}

std::error_code make_folders(const fs::path& folder) {
  std::error_code ec;
  const fs::path whole = fs::absolute(folder, ec).lexically_normal();
  if (ec) return ec;
  std::vector<fs::path> missing;
  // Climbs until something exists, noting the missing folders deepest first. The root has no
  // relative part, so it ends the loop and is never made.
  for (fs::path at = whole; at.has_relative_path(); at = at.parent_path()) {
    const DWORD attributes = GetFileAttributesW(long_path_form(at).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) break;
    missing.push_back(at);
    if (at.parent_path() == at) break;
  }
  // Made from the top down, as each needs its parent: with only C:\a there, C:\a\b\c notes c and
  // b, then makes b and c.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // An existing folder is no failure: another program may have made it since the climb, or a
    // trailing separator put the same folder in the list twice.
    if (!CreateDirectoryW(long_path_form(*it).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      return last_system_error();
    }
  }
  return {};
}

std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> out;
  WIN32_FIND_DATAW data{};
  const fs::path pattern = long_path_form(fs::absolute(folder)) / L"*";
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return out;
    if (code == ERROR_PATH_NOT_FOUND || code == ERROR_DIRECTORY) {
      return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    }
    if (code == ERROR_ACCESS_DENIED) return std::unexpected(std::make_error_code(std::errc::permission_denied));
    return std::unexpected(std::error_code(static_cast<int>(code), std::system_category()));
  }
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.path = folder / std::wstring(name);
    const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    const bool folder_bit = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link to a folder ends up neither folder nor file, so a walk that enters only is_folder
    // entries cannot loop through a junction.
    entry.is_folder = folder_bit && !link;
    entry.is_file = !folder_bit;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 4294967301.
    entry.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    entry.write_ticks = static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                                  data.ftLastWriteTime.dwLowDateTime);
    out.push_back(std::move(entry));
  } while (FindNextFileW(find, &data));
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES)
    return std::unexpected(std::error_code(static_cast<int>(code), std::system_category()));
  return out;
}

#else

fs::path long_path_form(const fs::path& path) { return path; }

std::error_code make_folders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  return ec;
}

std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    FolderEntry entry;
    entry.path = it->path();
    std::error_code type_ec;
    // Looks at the entry itself, so a link to a folder is no folder, while is_regular_file below
    // follows links and accepts one to a file.
    const fs::file_status own = it->symlink_status(type_ec);
    // A folder that may be listed but not entered names its entries and tells nothing of them.
    if (type_ec == std::errc::permission_denied) return std::unexpected(type_ec);
    entry.is_folder = !type_ec && fs::is_directory(own);
    entry.is_file = !type_ec && it->is_regular_file(type_ec) && !type_ec;
    if (entry.is_file) {
      std::error_code size_ec, time_ec;
      entry.size = it->file_size(size_ec);
      const auto time = it->last_write_time(time_ec);
      // A file that went or cannot be asked is left out, as a walk that met it would.
      if (size_ec || time_ec) continue;
      entry.write_ticks = file_time_ticks(time);
    }
    out.push_back(std::move(entry));
  }
  if (ec) return std::unexpected(ec);
  return out;
}

#endif

}  // namespace plena
