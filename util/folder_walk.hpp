#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plena {

struct FolderEntry {
  std::filesystem::path path;
  bool is_file = false;    // a regular file, or a link to one
  bool is_folder = false;  // a folder itself; a link to one is neither, and never entered
  std::uint64_t size = 0;  // of a file
  // Last write of a file in Windows' ticks: 100 ns since 1601-01-01 UTC.
  std::int64_t write_ticks = 0;
};

// The entries of a folder, in the order the system gives them, or why it cannot be listed
// (one whose entries may be named but not looked at cannot be read: permission denied).
// On Windows it is listed through the system's own calls in the form that lifts the old
// limit of 260 characters, which the C runtime's folder listing still has.
std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const std::filesystem::path& folder);

// On Windows, an absolute path in the form that lifts the old limit of 260 characters
// ("\\?\" in front); elsewhere, and for a relative path, the path itself.
std::filesystem::path long_path_form(const std::filesystem::path& path);

// Makes the folder and the missing ones above it, as the standard library's
// create_directories does, in the long form on Windows. Gives the system's reason when a
// folder could not be made (no permission, a file in the way); nothing when all are there.
std::error_code make_folders(const std::filesystem::path& folder);

// Windows' ticks of a file time of the standard library.
std::int64_t file_time_ticks(std::filesystem::file_time_type time);

}  // namespace plena
