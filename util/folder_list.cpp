/*
 * Reads the entries of one folder into a list, with the wide find calls on Windows and
 * std::filesystem's iterator elsewhere. On Windows extended_length_path shapes the path only for
 * the search; the entries are joined to the folder as the caller gave it. A listing that breaks
 * off partway returns the error and drops what it had gathered.
 */
#include "util/folder_list.hpp"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace plena {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

std::error_code windows_error(DWORD code) {
  switch (code) {
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_DIRECTORY: return std::make_error_code(std::errc::not_a_directory);
    case ERROR_FILENAME_EXCED_RANGE: return std::make_error_code(std::errc::filename_too_long);
    default: return {static_cast<int>(code), std::system_category()};
  }
}

}  // namespace

fs::path extended_length_path(const fs::path& path) {
  const std::wstring& given = path.native();
  if (given.empty() || given.starts_with(L"\\\\?\\")) return path;
  // Asked with no buffer, the call gives the size with the closing null: 5 for C:\a here. The
  // second call gives the length without it, 4, so a result as large as the buffer means that the
  // path no longer fitted.
  DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  // A device path ("\\.\") is left as it is; a share takes the UNC form.
  if (full.starts_with(L"\\\\.\\")) return path;
  // substr(2) drops the share's two leading backslashes: \\server\share becomes
  // \\?\UNC\server\share here.
  if (full.starts_with(L"\\\\")) return fs::path(L"\\\\?\\UNC\\" + full.substr(2));
  return fs::path(L"\\\\?\\" + full);
}

std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const fs::path& folder) {
  const std::wstring pattern = (extended_length_path(folder) / L"*").native();
  WIN32_FIND_DATAW found{};
  HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // An empty drive root has no entries at all.
    if (code == ERROR_FILE_NOT_FOUND) return std::vector<FolderEntry>{};
    return std::unexpected(windows_error(code));
  }
  std::vector<FolderEntry> entries;
  DWORD code = ERROR_SUCCESS;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    entry.path = folder / fs::path(std::wstring(name));
    entry.is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.is_file = !entry.is_folder && (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &found));
  // The loop ends in the same way on the last entry and on a failure; the code tells them apart
  // and must be read before FindClose can replace it.
  code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) return std::unexpected(windows_error(code));
  return entries;
}

#else

fs::path extended_length_path(const fs::path& path) { return path; }

std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const fs::path& folder) {
  std::vector<FolderEntry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    FolderEntry entry;
    entry.path = it->path();
    // Errors here are not reported: an entry whose type cannot be read stays in the list with the
    // flags that failed left false.
    std::error_code type_ec;
    entry.is_link = it->is_symlink(type_ec);
    entry.is_folder = it->is_directory(type_ec);
    entry.is_file = it->is_regular_file(type_ec);
    entries.push_back(std::move(entry));
  }
  if (ec) return std::unexpected(ec);
  return entries;
}

#endif

}  // namespace plena
