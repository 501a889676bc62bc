#include "util/file_io.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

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
  if (!in) {
    // The stream does not say why; a file another program holds is worth telling apart.
    FileError out = make_file_error(FileErrorKind::unreadable, path, kind_text(FileErrorKind::unreadable));
    if (const std::error_code reason = reason_file_cannot_be_read(path)) out.reason = system_reason_text(reason);
    return std::unexpected(std::move(out));
  }
  if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that grew since the size query yields only its first bytes up to that size.
  if (in.fail() || static_cast<std::uintmax_t>(in.gcount()) != size) return fail(FileErrorKind::unreadable, path);
  return bytes;
}

namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;
using NativeView = std::basic_string_view<fs::path::value_type>;

// A crash leaves its temporary behind; a write that is still under way is never this old.
constexpr auto stale_temporary_age = std::chrono::hours(1);
// Names another writer holds are passed over; a few tries find a free one.
constexpr int create_attempts = 16;

std::atomic<std::uint64_t> temporary_number{0};

fs::path temporary_path(const fs::path& target) {
  fs::path temp = target;
  temp += fmt::format(".{}-{}.tmp", current_process_id(), ++temporary_number);
  return temp;
}

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

bool all_digits(NativeView text) {
  return !text.empty() && std::ranges::all_of(text, [](auto c) { return c >= '0' && c <= '9'; });
}

std::unexpected<FileError> failed_write(const fs::path& path, std::error_code error) {
  FileError out = make_file_error(FileErrorKind::unwritable, path, kind_text(FileErrorKind::unwritable));
  out.reason = system_reason_text(error);
  return std::unexpected(std::move(out));
}

// Temporaries of the target's earlier writes that a crash left behind. One too new to
// be left over may belong to a writer still at work.
void remove_stale_temporaries(const fs::path& target) {
  const fs::path name = target.filename();
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(folder_of(target), ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temporary_name_of(it->path().filename(), name)) continue;
    std::error_code entry_ec;
    if (!fs::is_regular_file(it->symlink_status(entry_ec))) continue;
    const auto written = fs::last_write_time(it->path(), entry_ec);
    if (!entry_ec && now - written > stale_temporary_age) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) fs::remove(path, ec);
}

}  // namespace

std::string file_error_text(const FileError& error) {
  if (error.reason.empty()) return error.message;
  return error.message + ": " + error.reason;
}

bool is_temporary_name_of(const fs::path& name, const fs::path& target_name) {
  const Native& file = name.native();
  const Native& target = target_name.native();
  const Native suffix = fs::path(".tmp").native();
  if (target.empty() || !file.starts_with(target) || !file.ends_with(suffix)) return false;
  NativeView middle = NativeView(file).substr(target.size(), file.size() - target.size() - suffix.size());
  if (middle.empty()) return true;
  if (middle.front() != '.') return false;
  middle.remove_prefix(1);
  const auto dash = middle.find('-');
  return dash != NativeView::npos && all_digits(middle.substr(0, dash)) && all_digits(middle.substr(dash + 1));
}

std::expected<void, FileError> write_file(const fs::path& path, std::span<const std::uint8_t> bytes,
                                          FileWriteCalls& calls) {
  std::error_code ec;
  if (path.has_parent_path()) {
    // A folder that cannot be made shows up as a failure to create the file below.
    fs::create_directories(path.parent_path(), ec);
  }
  fs::path temp;
  std::error_code error;
  for (int attempt = 0; attempt < create_attempts; ++attempt) {
    temp = temporary_path(path);
    error = calls.create(temp);
    if (error != std::errc::file_exists) break;
  }
  if (error) return failed_write(path, error);
  error = calls.write(bytes);
  // Flushed before the rename: a system that writes the rename first would otherwise
  // leave, after a power loss, a target that is neither the old file nor the new one.
  if (!error) error = calls.flush();
  const std::error_code closed = calls.close();
  if (!error) error = closed;
  if (!error) error = calls.replace(temp, path);
  if (error) {
    fs::remove(temp, ec);
    return failed_write(path, error);
  }
  if (error = calls.flush_folder(folder_of(path)); error) return failed_write(path, error);
  remove_stale_temporaries(path);
  return {};
}

std::expected<void, FileError> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  SystemFileCalls calls;
  return write_file(path, bytes, calls);
}

std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace plena
