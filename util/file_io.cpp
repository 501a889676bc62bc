#include "util/file_io.hpp"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "util/path_text.hpp"

namespace plena {

namespace {

std::string_view kind_text(FileErrorKind kind) {
  switch (kind) {
    case FileErrorKind::missing: return "no existe el archivo";
    case FileErrorKind::unreadable: return "no se pudo leer";
    case FileErrorKind::unwritable: return "no se pudo escribir";
    case FileErrorKind::too_large: return "archivo demasiado grande";
  }
  return "no se pudo leer";
}

constexpr std::string_view folder_text = "es una carpeta, no un archivo";
constexpr std::string_view link_loop_text = "el enlace da vueltas sin llegar a un archivo";

std::unexpected<FileError> fail(FileErrorKind kind, const std::filesystem::path& path) {
  return std::unexpected(make_file_error(kind, path, kind_text(kind)));
}

}  // namespace

FileError make_file_error(FileErrorKind kind, const std::filesystem::path& path, std::string_view text) {
  std::string message(text);
  message += ": ";
  message += path_message_text(path);
  return FileError{kind, std::move(message)};
}

std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A folder or a link that never reaches a file is as good as missing, but saying so
  // would send the user looking for a file that is there.
  if (ec.value() == ELOOP) return std::unexpected(make_file_error(FileErrorKind::missing, path, link_loop_text));
  if (std::filesystem::is_directory(status)) {
    return std::unexpected(make_file_error(FileErrorKind::missing, path, folder_text));
  }
  if (ec || !std::filesystem::exists(status)) return fail(FileErrorKind::missing, path);
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(FileErrorKind::unreadable, path);
  if (size > max_read_size || size > limit) return fail(FileErrorKind::too_large, path);

  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(FileErrorKind::unreadable, path);
  if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that grew since the size query yields only its first bytes up to that size.
  if (in.fail() || static_cast<std::uintmax_t>(in.gcount()) != size) return fail(FileErrorKind::unreadable, path);
  return bytes;
}

std::expected<void, FileError> write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  if (path.has_parent_path()) {
    // A folder that cannot be made shows up as a failure to open below.
    std::filesystem::create_directories(path.parent_path(), ec);
  }
  std::filesystem::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return fail(FileErrorKind::unwritable, path);
    if (!bytes.empty())
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) {
      std::filesystem::remove(temp, ec);
      return fail(FileErrorKind::unwritable, path);
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return fail(FileErrorKind::unwritable, path);
  }
  return {};
}

std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace plena
