#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "defs/content_container.hpp"

namespace plena {

// A medium or program file in memory, as the host hands it to a machine.
struct Content {
  std::int32_t kind = 0;  // a plena_media_kind value; 0 lets the core decide by extension
  std::string name;       // a loose file's name, or a member's full name in its container
  std::vector<std::uint8_t> bytes;
  std::filesystem::path path;  // the file on disk; the container for a member
};

// Whether `content` is a loose file, named by its own file name, not a member of a container:
// its printed name may stand for bytes that are not text, and a '\' in it is part of the
// name where it separates nothing.
bool loose_content(const Content& content);

// What the files kept for `content` (its state slots) are named after: a loose file's own
// name or a member's last component, with the CRC-32 of its bytes where it needs escaping.
std::string content_keep_name(const Content& content);

// One medium of a list: a loose file (empty `member`) or a member, by its full
// name with '/' separators, of the container at `path`.
struct PlaylistEntry {
  std::filesystem::path path;
  std::string member;
};

// `list_path` is the .m3u file, or the container whose members form the list.
struct Playlist {
  std::filesystem::path list_path;
  std::vector<PlaylistEntry> entries;
};

// Kinds: 0 the file or container does not exist; 1 it cannot be read or opened, is
// too large or invalid, or the list is unusable; 2 the container holds nothing for
// this machine or lacks the named member.
struct ContentError {
  std::int32_t kind = 1;
  std::string message;
};

inline constexpr std::uint64_t max_playlist_bytes = 0x10000;
inline constexpr std::size_t max_playlist_entries = 255;
inline constexpr std::uint64_t max_content_file_bytes = 0x20000000;
inline constexpr ContainerLimits content_container_limits{0x10000000, 0x4000000, 0x10000};
inline constexpr std::size_t max_container_list_entries = 255;

// True for a path whose extension is .m3u in any case.
bool is_playlist(const std::filesystem::path& path);

// Reads an .m3u list: one path per line, '#' lines are comments, relative paths are
// taken from the list's folder, no entry may be another list. Entries are not
// checked for existence.
std::expected<Playlist, ContentError> read_playlist(const std::filesystem::path& path);

// Extensions below are lower-case texts without the dot, earliest preferred.

// The files of a container whose extensions are listed, sorted by name without
// regard to case, when there are 2 to 255 of them; nothing otherwise, also when the
// container cannot be read.
std::optional<Playlist> list_archive_members(const ContainerAccess& containers, const std::filesystem::path& path,
                                             std::span<const std::string> extensions);

// The content a path names: an .m3u list gives its first entry; in a container the
// file with the earliest listed extension is taken, or its only file whatever that
// is; anything else is read as it is.
std::expected<Content, ContentError> load_content_file(const ContainerAccess& containers,
                                                       const std::filesystem::path& path,
                                                       std::span<const std::string> extensions);

// "{container}: ningun archivo de adentro es de esta maquina", kind 2.
ContentError nothing_for_machine(const std::filesystem::path& container);

// The content of one list entry; a member is found by its exact name.
std::expected<Content, ContentError> load_archive_member(const ContainerAccess& containers, const PlaylistEntry& entry,
                                                         std::span<const std::string> extensions);

// The short name shown for an entry: the member's or the file's last component.
std::string content_display_name(const PlaylistEntry& entry);

}  // namespace plena
