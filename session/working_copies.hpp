#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "defs/content_file.hpp"
#include "util/file_io.hpp"
#include "util/file_lock.hpp"

namespace plena {

// The copies of media that machines write to, in the machine's saves folder: the
// user's original file is never modified. A copy belongs to one medium in one unit, so
// two media of the same name in two drives never share one.
class WorkingCopies {
 public:
  explicit WorkingCopies(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // Records the copy of `content` for the medium about to be loaded and, when that copy
  // exists already, reads it into the content (true). `in_use` are the copies other
  // units hold now: the same original opened again beside itself gets a copy of its own.
  std::expected<bool, FileError> open_working_copy(Content& content,
                                                   const std::set<std::filesystem::path>& in_use = {});

  // The copy another run held when the last open_working_copy passed it over for one of
  // this run's own; none when the copy was free.
  const std::optional<std::filesystem::path>& copy_held_elsewhere() const { return held_elsewhere_; }

  // A free "{base} {n}.{extension}" name for a blank medium; its copy is recorded.
  // None when the parts would leave the folder (a separator in them).
  std::optional<std::string> new_medium_name(std::string_view base, std::string_view extension);

  // Once the medium opened last under `name` is known to sit in `unit`, it owns its copy
  // there; until then a unit reporting that name takes the copy opened last.
  void place(uint32_t unit, const std::string& name);
  bool placed(uint32_t unit, const std::string& name) const { return table_.contains(Key{unit, name}); }

  // The medium opened last under `name` was refused: its copy is no longer recorded, and
  // its lock goes unless another medium holds the same copy.
  void drop_opened(const std::string& name);

  // The copy recorded for the medium opened last under `name`, before it is placed.
  std::optional<std::filesystem::path> copy_of_opened(const std::string& name) const;

  // The copy of the medium that `unit` reports under `name`.
  std::optional<std::filesystem::path> copy_of(uint32_t unit, const std::string& name);
  std::optional<std::filesystem::path> save_memory_path(uint32_t unit, const std::string& name);
  // A copy has been written: it is locked for this run from now on, if it was not yet.
  void written(const std::filesystem::path& copy);

 private:
  struct Key {
    std::optional<uint32_t> unit;  // none: opened, not yet seen in a unit
    std::string name;
    auto operator<=>(const Key&) const = default;
  };
  bool path_recorded(const std::filesystem::path& path) const;
  // Locks the copy for this run; false only when another run holds it. A lock that cannot
  // be had at all (a folder that cannot be written) does not stop the copy's use: its
  // writes fail and are reported.
  bool claim(const std::filesystem::path& copy);

  std::filesystem::path folder_;
  std::map<Key, std::filesystem::path> table_;
  // Every copy this run has used stays locked until the run ends, so that a second run on
  // the same medium never writes over what this one wrote.
  struct Locks {
    FileLock own;       // beside the copy, once its folder exists
    FileLock stand_in;  // while it did not
  };
  std::map<std::filesystem::path, Locks> locks_;
  std::optional<std::filesystem::path> held_elsewhere_;
};

// The lock file of a working copy: its path with ".lock" appended.
std::filesystem::path lock_path_of(const std::filesystem::path& copy);

// "{stem} [{crc:08x}]{.extension}" from the last component of the medium's name. A stem
// too long for that to fit the file system, with room for the files that go beside a
// copy, is cut and marked with a check value of the whole (the extension stays).
std::string working_copy_file_name(std::string_view medium_name, uint32_t crc, uint32_t copy_number = 1);

// The same from a loose file's own name, of which every character is part ('\' too where
// it separates nothing). A name that is not UTF-8 is written as escaped_file_name writes
// it, with its CRC-32 in braces: the copy's name is then no other file's copy's name.
std::string loose_copy_file_name(const std::filesystem::path& file_name, uint32_t crc, uint32_t copy_number = 1);

// The path with its extension replaced by ".sav" (appended when it has none).
std::filesystem::path sav_path_of(const std::filesystem::path& copy);

// Whether two paths name one file: the same file on disk when both exist, otherwise the
// same absolute, normalised path.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// A regular file that is not a symbolic link (the link itself is looked at).
bool is_plain_file(const std::filesystem::path& path);

}  // namespace plena
