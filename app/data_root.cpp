#include "app/data_root.hpp"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

#include "util/folder_walk.hpp"

namespace plena {

namespace fs = std::filesystem;

bool has_machine_folder(const fs::path& folder) noexcept {
  try {
    std::error_code ec;
    const bool found = fs::is_directory(folder / "data" / "machines", ec);
    return found && !ec;
  } catch (...) {
    return false;
  }
}

std::optional<fs::path> executable_path() {
#ifdef _WIN32
  std::wstring buffer(260, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    buffer.resize(buffer.size() * 2);  // the answer filled the buffer: it may be cut short
  }
#else
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec || path.empty()) return std::nullopt;
  return path;
#endif
}

fs::path find_data_root(const fs::path& program_folder) {
  if (has_machine_folder(program_folder)) return program_folder;
  for (fs::path candidate = program_folder.parent_path();; candidate = candidate.parent_path()) {
    // A drive or share root is never tested, so C:\data\machines is not a data root.
    if (candidate.relative_path().empty()) break;
    if (has_machine_folder(candidate)) return candidate;
  }
  return program_folder;
}

fs::path resolve_data_root(const std::optional<fs::path>& datadir) {
  if (datadir) return *datadir;
#ifdef _WIN32
  if (const wchar_t* home = _wgetenv(L"PLENUMBRA_HOME"); home != nullptr && *home != L'\0') return fs::path(home);
#else
  if (const char* home = std::getenv("PLENUMBRA_HOME"); home != nullptr && *home != '\0') return fs::path(home);
#endif
  const auto exe = executable_path();
  if (!exe) return fs::current_path();
  return find_data_root(exe->parent_path());
}

bool folder_reachable(const fs::path& folder) {
  for (fs::path at = folder;; at = at.parent_path()) {
    std::error_code ec;
    const fs::file_status link = fs::symlink_status(at, ec);
    // Only a missing name lets the search go up; a loop, a file in the way or a name too
    // long is an answer.
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    if (fs::exists(link)) return fs::is_directory(fs::status(at, ec)) && !ec;
    if (!at.has_relative_path() || at.parent_path() == at || at.parent_path().empty()) return true;
  }
}

bool link_to_no_folder(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return false;
  return !fs::is_directory(fs::status(path, ec)) || ec;
}

bool something_not_folder(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status) && !fs::is_symlink(status);
}

std::error_code folder_unreadable(const fs::path& folder) {
  std::error_code ec;
  const fs::directory_iterator listing(long_path_form(folder), ec);
  if (ec == std::errc::no_such_file_or_directory) return {};
  if (ec) return ec;
#ifndef _WIN32
  // One that may be listed but not entered gives names whose files cannot be opened.
  static_cast<void>(fs::status(folder / ".", ec));
#endif
  return ec;
}

UserFolders user_folders(const fs::path& data_root) {
  return UserFolders{data_root / "bios", data_root / "saves", data_root / "states", data_root / "config",
                     data_root / "screenshots"};
}

}  // namespace plena
