#pragma once
// One folder's entries, read through the system's own calls. On Windows the C runtime's
// folder reading behind std::filesystem's iterators works only up to 260 characters (past
// that it lists another folder, or fails); the wide calls given the extended form of the
// path read a folder at any depth.
#include <expected>
#include <filesystem>
#include <system_error>
#include <vector>

namespace plena {

struct FolderEntry {
  std::filesystem::path path;  // the folder as given, then the entry's name
  bool is_folder = false;      // a folder, also one reached through a link
  bool is_file = false;        // a regular file, also one reached through a link
  bool is_link = false;        // a symbolic link or (on Windows) a junction
};

// The entries other than "." and "..", in the order the system gives them.
std::expected<std::vector<FolderEntry>, std::error_code> list_folder(const std::filesystem::path& folder);

// The path as the system's calls take it at any length: on Windows the absolute path in
// its extended form ("\\?\C:\..." or "\\?\UNC\server\share\..."); elsewhere unchanged.
std::filesystem::path extended_length_path(const std::filesystem::path& path);

}  // namespace plena
