#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_name.hpp"
#include "util/file_write_calls.hpp"

namespace plena {

enum class FileErrorKind : std::int32_t {
  missing = 0,     // "no existe el archivo"; a folder or a link loop says what it is
  unreadable = 1,  // "no se pudo leer"
  unwritable = 2,  // "no se pudo escribir"
  too_large = 3,   // "archivo demasiado grande"
};

struct FileError {
  FileErrorKind kind = FileErrorKind::missing;
  std::string message;  // the kind's text, ": " and the path in UTF-8
  // Why the system refused a write, in words (no space, no permission); empty when it
  // gave no reason.
  std::string reason;
};

// The message, then ": " and the reason when there is one.
std::string file_error_text(const FileError& error);

// No single read takes more than this, whatever limit the caller passes.
inline constexpr std::uint64_t max_read_size = 536870912;

FileError make_file_error(FileErrorKind kind, const std::filesystem::path& path, std::string_view text);

// What a file or folder that cannot be read is told with: "no se pudo leer: " and the path,
// and the system's reason `why`.
FileError unreadable_error(const std::filesystem::path& path, std::error_code why);

std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit);

// Creates the missing parent folders, writes a temporary file beside the target, flushes
// it to the disk, renames it over the target and flushes the folder: after a crash or a
// power loss the target is the old file or the new one, never a part of either. A write
// that fails before the rename (a failed flush too) leaves the previous file as it was
// and no temporary behind; a folder that cannot be flushed after it fails the write as
// well, with the new file in place.
// The temporary is named "<target>.<process id>-<number>.tmp", so that writers of one
// target never share one (a target name too long to take that much more is cut, with a
// check value of the whole); what a crash leaves of them is never read, and is removed
// by a later write of the same target once its writer has ended.
// A symbolic link at the path stays: the file it names is the one replaced. The new file
// keeps the permissions of the one it replaces. What check_write_target refuses is left
// as it is, and the write fails with its reason.
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes);
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                          FileWriteCalls& calls);

// The two halves of write_file, for a caller that puts several files in place together:
// the first writes and flushes the temporary beside the file a write of `path` lands in
// and gives its name (nothing is left on failure); the second renames it over that file,
// flushes the folder and removes what earlier crashes left.
std::expected<std::filesystem::path, FileError> write_temporary(const std::filesystem::path& path,
                                                                std::span<const std::uint8_t> bytes,
                                                                FileWriteCalls& calls);
std::expected<void, FileError> put_temporary_in_place(const std::filesystem::path& path,
                                                      const std::filesystem::path& temporary, FileWriteCalls& calls);
// A second name, of a temporary's shape, for the file a write of `named` would replace, so
// that a write of several files that fails half way can put it back; an empty path when
// there is no such file. A killed run's second names go as its temporaries do.
std::expected<std::filesystem::path, FileError> keep_replaced_file(const std::filesystem::path& named);

// Removes from `folder` the temporaries of writes of any target there whose writer has
// ended: what a killed run left. Files of any other name, and those of a writer still
// running, stay.
void remove_dead_temporaries(const std::filesystem::path& folder);

// The file a write of `path` lands in: the one a symbolic link there names, through every
// link of a chain; the path itself when it is no link or the chain never ends.
std::filesystem::path written_file_of(const std::filesystem::path& path);

// Why a write of `path` would fail, found without writing or making anything: what stands
// there (itself or at the end of its links) is a folder, a named pipe, a device, a socket
// or a loop of links, which are never replaced; a file without any write permission,
// which its owner protected; or the nearest folder on the way that exists is a file or
// one this program may not add to. Nothing when the write may go ahead.
std::expected<void, FileError> check_write_target(const std::filesystem::path& path);

// A write of `path` refused when `path` is a symbolic link that leads to no file: such a
// write would make a file wherever the link points. Nothing for any other path.
std::expected<void, FileError> refuse_link_to_no_file(const std::filesystem::path& path);

// Whether a file name is that of a temporary of a write of `target_name`: this program's
// shape ("<target>.<id>-<number>.tmp") only, never a file the user named alike.
bool is_temporary_name_of(const std::filesystem::path& name, const std::filesystem::path& target_name);

// Moves a file out of the way as "<file>.bak", or "<file>.bak2", "<file>.bak3" … when
// the earlier names are taken, so that no earlier copy set aside is lost. Gives the new
// name, or the system's reason when no name could be used.
std::expected<std::filesystem::path, std::error_code> set_file_aside(const std::filesystem::path& path);

}  // namespace plena
