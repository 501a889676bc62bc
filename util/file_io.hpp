#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
};

// No single read takes more than this, whatever limit the caller passes.
inline constexpr std::uint64_t max_read_size = 536870912;

FileError make_file_error(FileErrorKind kind, const std::filesystem::path& path, std::string_view text);

std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit);

// Creates the missing parent folders, writes "<target>.tmp" and renames it over the
// target, so a failed write leaves the previous file as it was and no ".tmp" behind.
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace plena
