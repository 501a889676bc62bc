#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit);

// Creates the missing parent folders, writes a temporary file beside the target, flushes
// it to the disk, renames it over the target and flushes the folder: after a crash or a
// power loss the target is the old file or the new one, never a part of either. A write
// that fails before the rename (a failed flush too) leaves the previous file as it was
// and no temporary behind; a folder that cannot be flushed after it fails the write as
// well, with the new file in place.
// The temporary is named "<target>.<process id>-<number>.tmp", so that writers of one
// target never share one; what a crash leaves of them is never read, and is removed by
// a later write of the same target once it is an hour old.
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes);
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                          FileWriteCalls& calls);

// Whether a file name is that of a temporary of a write of `target_name`, this
// program's ("<target>.<id>-<number>.tmp") or an older one's ("<target>.tmp").
bool is_temporary_name_of(const std::filesystem::path& name, const std::filesystem::path& target_name);

}  // namespace plena
