#include "util/file_io.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "util/crc32.hpp"
#include "util/folder_walk.hpp"
#include "util/path_text.hpp"
#include "util/util_messages.hpp"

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
constexpr std::string_view link_loop_text = util_msg::target_link_loop;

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

FileError unreadable_error(const std::filesystem::path& path, std::error_code why) {
  FileError error = make_file_error(FileErrorKind::unreadable, path, kind_text(FileErrorKind::unreadable));
  error.reason = system_reason_text(why);
  return error;
}

#ifdef _WIN32

// The C runtime's calls under the standard library's stay within 260 characters; the
// system's own take the long form.
std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit) {
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(path, ec);
  const std::filesystem::path system_path = long_path_form(ec ? path : whole);
  const auto unreadable = [&](std::error_code why) {
    FileError error = make_file_error(FileErrorKind::unreadable, path, kind_text(FileErrorKind::unreadable));
    if (why) error.reason = system_reason_text(why);
    return std::unexpected(std::move(error));
  };
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(system_path.c_str(), GetFileExInfoStandard, &data)) {
    const std::error_code why = last_system_error();
    if (why == std::errc::no_such_file_or_directory) return fail(FileErrorKind::missing, path);
    return unreadable(why);
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::unexpected(make_file_error(FileErrorKind::missing, path, folder_text));
  }
  const std::uint64_t size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  if (size > max_read_size || size > limit) return fail(FileErrorKind::too_large, path);
  HANDLE file = CreateFileW(system_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return unreadable(last_system_error());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr) || got == 0) break;
    done += got;
  }
  const std::error_code why = done == bytes.size() ? std::error_code() : last_system_error();
  CloseHandle(file);
  // A file that shrank since its size was asked is not whole.
  if (done != bytes.size()) return unreadable(why);
  return bytes;
}

#else

std::expected<std::vector<std::uint8_t>, FileError> read_file(const std::filesystem::path& path, std::uint64_t limit) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // A folder or a link that never reaches a file is as good as missing, but saying so
  // would send the user looking for a file that is there.
  if (ec.value() == ELOOP) return std::unexpected(make_file_error(FileErrorKind::missing, path, link_loop_text));
  // A name past what the system takes may well exist elsewhere; it is not missing here.
  if (ec.value() == ENAMETOOLONG) {
    return std::unexpected(make_file_error(FileErrorKind::unreadable, path, util_msg::name_too_long));
  }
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
    FileError error = make_file_error(FileErrorKind::unreadable, path, kind_text(FileErrorKind::unreadable));
    if (const std::error_code why = open_for_reading(path)) error.reason = system_reason_text(why);
    return std::unexpected(std::move(error));
  }
  if (!bytes.empty()) in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that grew since the size query yields only its first bytes up to that size.
  if (in.fail() || static_cast<std::uintmax_t>(in.gcount()) != size) return fail(FileErrorKind::unreadable, path);
  return bytes;
}

#endif

namespace {

namespace fs = std::filesystem;
using Native = fs::path::string_type;
using NativeView = std::basic_string_view<fs::path::value_type>;

// Names another writer holds are passed over; a few tries find a free one.
constexpr int create_attempts = 16;

std::atomic<std::uint64_t> temporary_number{0};

// Room for ".<process id>-<number>.tmp" with both numbers at their longest.
constexpr std::size_t temporary_suffix_room = 46;

// Whether a name of the target's folder may start what is added to it: the target's
// own name, or, when that leaves no room for the rest of a temporary's name, its start
// and a check value of the whole, so that two long names never share temporaries.
Native temporary_base(const fs::path& target_name) {
  const Native& name = target_name.native();
  if (name.size() + temporary_suffix_room <= max_file_name_length) return name;
  return shortened_file_name(target_name, max_file_name_length - temporary_suffix_room).native();
}

fs::path temporary_path(const fs::path& target) {
  fs::path temp = target.parent_path();
  fs::path name(temporary_base(target.filename()));
  name += fmt::format(".{}-{}.tmp", current_process_id(), ++temporary_number);
  return temp / name;
}

fs::path folder_of(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

std::unexpected<FileError> refused_write(const fs::path& path, std::string_view reason) {
  FileError out = make_file_error(FileErrorKind::unwritable, path, kind_text(FileErrorKind::unwritable));
  out.reason = std::string(reason);
  return std::unexpected(std::move(out));
}

std::string reason_of(std::errc code) { return system_reason_text(std::make_error_code(code)); }

// Why the file standing at a write's target must stay as it is; nothing for a file that
// may be replaced.
std::optional<std::string> kept_target_reason(const fs::file_status& status) {
  switch (status.type()) {
    case fs::file_type::regular: {
      constexpr auto write_bits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
      // The system lets some users replace such a file all the same; its owner meant it to stay.
      if ((status.permissions() & write_bits) == fs::perms::none) return std::string(util_msg::target_read_only);
      return std::nullopt;
    }
    case fs::file_type::not_found: return std::nullopt;
    case fs::file_type::directory: return reason_of(std::errc::is_a_directory);
    case fs::file_type::fifo: return std::string(util_msg::target_pipe);
    case fs::file_type::block:
    case fs::file_type::character: return std::string(util_msg::target_device);
    case fs::file_type::socket: return std::string(util_msg::target_socket);
    default: return std::string(util_msg::target_not_a_file);
  }
}

}  // namespace

// The link stays and the file it names gets the bytes.
fs::path written_file_of(const fs::path& path) {
  fs::path target = path;
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(target, ec)) || ec) return target;
    const fs::path next = fs::read_symlink(target, ec);
    if (ec) return target;
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return path;
}

std::expected<void, FileError> refuse_link_to_no_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(path, ec)) || ec) return {};
  const fs::file_status reached = fs::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels) return refused_write(path, link_loop_text);
  if (fs::is_regular_file(reached)) return {};
  if (!fs::exists(reached)) return refused_write(path, util_msg::target_link_to_nothing);
  return {};
}

std::expected<void, FileError> check_write_target(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec == std::errc::too_many_symbolic_link_levels) return refused_write(path, link_loop_text);
  if (!ec) {
    if (auto reason = kept_target_reason(status)) return refused_write(path, *reason);
  }
  fs::path at = fs::absolute(written_file_of(path), ec);
  if (ec) return {};
  at = at.lexically_normal().parent_path();
  // The nearest folder on the way that exists takes the file, or the folders made for it.
  for (;;) {
    std::error_code at_ec;
    const fs::file_status here = fs::status(at, at_ec);
    if (fs::exists(here)) {
      if (!fs::is_directory(here)) return refused_write(path, reason_of(std::errc::not_a_directory));
      if (const std::error_code refused = folder_refuses_files(at)) {
        return refused_write(path, system_reason_text(refused));
      }
      return {};
    }
    // A folder that may not be searched; any other answer leaves the write to tell.
    if (at_ec == std::errc::permission_denied) return refused_write(path, system_reason_text(at_ec));
    if (!at.has_relative_path()) return {};
    at = at.parent_path();
  }
}

namespace {

bool all_digits(NativeView text) {
  return !text.empty() && std::ranges::all_of(text, [](auto c) { return c >= '0' && c <= '9'; });
}

std::unexpected<FileError> failed_write(const fs::path& path, std::error_code error) {
  FileError out = make_file_error(FileErrorKind::unwritable, path, kind_text(FileErrorKind::unwritable));
  out.reason = system_reason_text(error);
  return std::unexpected(std::move(out));
}

// The writer that made a temporary of this program's shape, by the process id in its name.
std::optional<std::uint64_t> temporary_writer(const fs::path& name, const fs::path& target_name) {
  const Native& file = name.native();
  const Native base = temporary_base(target_name);
  const Native suffix = fs::path(".tmp").native();
  if (!file.starts_with(base) || !file.ends_with(suffix) || file.size() < base.size() + suffix.size()) {
    return std::nullopt;
  }
  NativeView middle = NativeView(file).substr(base.size(), file.size() - base.size() - suffix.size());
  if (middle.empty() || middle.front() != '.') return std::nullopt;
  middle.remove_prefix(1);
  const auto dash = middle.find('-');
  if (dash == NativeView::npos || !all_digits(middle.substr(0, dash)) || !all_digits(middle.substr(dash + 1))) {
    return std::nullopt;
  }
  const NativeView id = middle.substr(0, dash);
  if (id.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const auto c : id) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  return value;
}

// The writer of a temporary of this program's shape of any target:
// "<target>.<id>-<number>.tmp" with a target name before it.
std::optional<std::uint64_t> any_temporary_writer(const fs::path& name) {
  const Native& file = name.native();
  const Native suffix = fs::path(".tmp").native();
  if (!file.ends_with(suffix)) return std::nullopt;
  const NativeView rest = NativeView(file).substr(0, file.size() - suffix.size());
  const auto dot = rest.rfind('.');
  if (dot == NativeView::npos || dot == 0) return std::nullopt;
  return temporary_writer(name, fs::path(Native(rest.substr(0, dot))));
}

// A crash leaves its temporary behind; one whose writer still runs may belong to a write
// still at work. Only a plain file of this program's shape is one of them: anything else
// beside it is the user's, whatever it is called.
template <class Writer>
void remove_dead_temporaries_in(const fs::path& folder, Writer writer_of) {
  std::vector<fs::path> dead;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const auto writer = writer_of(it->path().filename());
    if (!writer || *writer == current_process_id() || process_is_running(*writer)) continue;
    std::error_code entry_ec;
    if (fs::is_regular_file(it->symlink_status(entry_ec)) && !entry_ec) dead.push_back(it->path());
  }
  for (const fs::path& path : dead) fs::remove(path, ec);
}

void remove_stale_temporaries(const fs::path& target) {
  const fs::path name = target.filename();
  remove_dead_temporaries_in(folder_of(target), [&](const fs::path& file) { return temporary_writer(file, name); });
}

}  // namespace

std::string file_error_text(const FileError& error) {
  if (error.reason.empty()) return error.message;
  return error.message + ": " + error.reason;
}

void remove_dead_temporaries(const fs::path& folder) { remove_dead_temporaries_in(folder, any_temporary_writer); }

bool is_temporary_name_of(const fs::path& name, const fs::path& target_name) {
  return !target_name.empty() && temporary_writer(name, target_name).has_value();
}

std::expected<fs::path, FileError> write_temporary(const fs::path& named, std::span<const std::uint8_t> bytes,
                                                   FileWriteCalls& calls) {
  if (auto checked = check_write_target(named); !checked) return std::unexpected(std::move(checked.error()));
  const fs::path path = written_file_of(named);
  std::error_code ec;
  if (path.has_parent_path()) {
    if (const std::error_code made = make_folders(path.parent_path())) return failed_write(named, made);
  }
  fs::path temp;
  std::error_code error;
  for (int attempt = 0; attempt < create_attempts; ++attempt) {
    temp = temporary_path(path);
    error = calls.create(temp);
    if (error != std::errc::file_exists) break;
  }
  if (error) return failed_write(named, error);
  // A file the user keeps private stays so.
  error = calls.keep_permissions(path);
  if (!error) error = calls.write(bytes);
  // Flushed before the rename: a system that writes the rename first would otherwise
  // leave, after a power loss, a target that is neither the old file nor the new one.
  if (!error) error = calls.flush();
  const std::error_code closed = calls.close();
  if (!error) error = closed;
  if (error) {
    fs::remove(temp, ec);
    return failed_write(named, error);
  }
  return temp;
}

std::expected<void, FileError> put_temporary_in_place(const fs::path& named, const fs::path& temp,
                                                      FileWriteCalls& calls) {
  const fs::path path = written_file_of(named);
  if (const std::error_code error = calls.replace(temp, path)) {
    std::error_code ec;
    fs::remove(temp, ec);
    return failed_write(named, error);
  }
  if (const std::error_code error = calls.flush_folder(folder_of(path))) return failed_write(named, error);
  remove_stale_temporaries(path);
  return {};
}

std::expected<fs::path, FileError> keep_replaced_file(const fs::path& named) {
  const fs::path path = written_file_of(named);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return fs::path();
  for (int attempt = 0; attempt < create_attempts; ++attempt) {
    const fs::path kept = temporary_path(path);
    fs::create_hard_link(path, kept, ec);
    if (ec == std::errc::file_exists) continue;
    // A file system without second names gets a copy.
    if (ec) fs::copy_file(path, kept, ec);
    if (ec) return failed_write(named, ec);
    return kept;
  }
  return failed_write(named, std::make_error_code(std::errc::file_exists));
}

std::expected<void, FileError> write_file(const fs::path& named, std::span<const std::uint8_t> bytes,
                                          FileWriteCalls& calls) {
  auto temp = write_temporary(named, bytes, calls);
  if (!temp) return std::unexpected(std::move(temp.error()));
  return put_temporary_in_place(named, *temp, calls);
}

std::expected<fs::path, std::error_code> set_file_aside(const fs::path& path) {
  // Far more than anyone keeps; past it the file stays where it is.
  constexpr std::uint32_t max_names = 1000;
  std::error_code ec;
  for (std::uint32_t n = 1; n <= max_names; ++n) {
    fs::path target = path;
    target += n == 1 ? std::string(".bak") : fmt::format(".bak{}", n);
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    // A second name first, which never takes the place of a file made meanwhile.
    fs::create_hard_link(path, target, ec);
    if (ec == std::errc::file_exists) continue;
    if (!ec) {
      fs::remove(path, ec);
      if (!ec) return target;
      std::error_code undo;
      fs::remove(target, undo);
      return std::unexpected(ec);
    }
    // A file system without second names.
    fs::rename(path, target, ec);
    if (ec) return std::unexpected(ec);
    return target;
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::expected<void, FileError> write_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  SystemFileCalls calls;
  return write_file(path, bytes, calls);
}

std::expected<void, FileError> write_file(const std::filesystem::path& path, std::string_view bytes) {
  return write_file(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace plena
