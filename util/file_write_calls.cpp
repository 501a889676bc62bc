/*
 * Makes the system calls behind writing a file and putting it in another's place, with one branch
 * for Windows and one for POSIX. SystemFileCalls holds a single open file between calls: create
 * opens it, write and flush need it open, as does keep_permissions on POSIX, while replace and
 * flush_folder work on paths alone. The bytes have to be flushed and the file closed before
 * replace, or the final name could end up on bytes that never reached the disk. Failures come back
 * as std::error_code, the common ones in portable form, which system_reason_text turns into words.
 */
#include "util/file_write_calls.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "util/folder_walk.hpp"

namespace plena {

std::string system_reason_text(std::error_code error) {
  // Maps a system-specific code to its portable condition where the library knows one, so a native
  // Windows code and an errno value can share the cases below.
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() == std::generic_category()) {
    switch (static_cast<std::errc>(condition.value())) {
      case std::errc::permission_denied:
      case std::errc::operation_not_permitted: return "permiso denegado";
      case std::errc::no_space_on_device: return "no queda espacio en el disco";
      case std::errc::read_only_file_system: return "el disco es de solo lectura";
      case std::errc::is_a_directory:
      case std::errc::directory_not_empty: return "en su lugar hay una carpeta";
      case std::errc::not_a_directory: return "una parte de la ruta no es una carpeta";
      case std::errc::no_such_file_or_directory: return "la carpeta no existe";
      case std::errc::file_too_large: return "el archivo pasa del limite de tamano del sistema";
      case std::errc::filename_too_long: return "el nombre es demasiado largo";
      case std::errc::file_exists: return "ya hay un archivo con ese nombre";
      case std::errc::too_many_files_open:
      case std::errc::too_many_files_open_in_system: return "demasiados archivos abiertos";
      case std::errc::io_error: return "error de entrada y salida del disco";
      case std::errc::device_or_resource_busy:
      case std::errc::text_file_busy: return "el archivo esta en uso por otro programa";
      default: break;
    }
#ifdef EDQUOT
    // std::errc has no member for a used-up quota, so the raw errno value is compared once the
    // switch has found no match.
    if (condition.value() == EDQUOT) return "se acabo la cuota de disco";
#endif
  }
  return error.message();
}

#ifdef _WIN32

namespace {

// The common reasons as their portable codes, so that they get the same words as on
// other systems.
std::error_code last_error() {
  const DWORD code = GetLastError();
  switch (code) {
    case ERROR_ACCESS_DENIED: return std::make_error_code(std::errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_WRITE_PROTECT: return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return std::make_error_code(std::errc::file_exists);
    case ERROR_FILENAME_EXCED_RANGE: return std::make_error_code(std::errc::filename_too_long);
    default: return {static_cast<int>(code), std::system_category()};
  }
}

}  // namespace

std::uint64_t current_process_id() { return GetCurrentProcessId(); }

std::error_code last_system_error() { return last_error(); }

bool process_is_running(std::uint64_t id) {
  // Process ids are 32 bits wide here; without this test the cast would cut 0x100000004 down to 4
  // and ask about another process.
  if (id > 0xFFFFFFFFu) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // An ended process can still be opened while someone holds a handle to it, so the exit code
  // decides. If that cannot be read, the process counts as running.
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

std::error_code open_for_reading(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(long_path_form(std::filesystem::absolute(path)).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  CloseHandle(file);
  return {};
}

std::error_code open_for_writing(const std::filesystem::path& path) {
  HANDLE file = CreateFileW(long_path_form(std::filesystem::absolute(path)).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  CloseHandle(file);
  return {};
}

std::error_code folder_refuses_files(const std::filesystem::path&) { return {}; }

// The attributes that matter (read-only) make a replace fail and are reported there.
std::error_code SystemFileCalls::keep_permissions(const std::filesystem::path&) { return {}; }

SystemFileCalls::~SystemFileCalls() { close(); }

std::error_code SystemFileCalls::create(const std::filesystem::path& path) {
  close();
  // CREATE_NEW fails on an existing name. Others may read the file while it is open here but not
  // rename or delete it, so replace has to wait for close.
  HANDLE file = CreateFileW(long_path_form(std::filesystem::absolute(path)).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_error();
  handle_ = file;
  return {};
}

std::error_code SystemFileCalls::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so each call gets at most 1 GiB: 2.5 GiB goes out as 1, 1 and
    // 0.5 when every call writes all it was given.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), bytes.data(), chunk, &done, nullptr)) return last_error();
    // Success with nothing written would repeat this loop for ever, so it is reported as an
    // input/output error.
    if (done == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(done);
  }
  return {};
}

std::error_code SystemFileCalls::flush() {
  if (!FlushFileBuffers(static_cast<HANDLE>(handle_))) return last_error();
  return {};
}

std::error_code SystemFileCalls::close() {
  if (handle_ == nullptr) return {};
  const bool closed = CloseHandle(static_cast<HANDLE>(handle_));
  // Cleared even when the close failed, so that neither the destructor nor a later create closes
  // the same handle value again.
  handle_ = nullptr;
  if (!closed) return last_error();
  return {};
}

std::error_code SystemFileCalls::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Write-through: the call returns once the move is on the disk.
  const std::wstring target = long_path_form(std::filesystem::absolute(to));
  if (!MoveFileExW(long_path_form(std::filesystem::absolute(from)).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    // Kept before the probe below, whose own calls replace the last error.
    const std::error_code why = last_error();
    // A target another program holds open refuses the move as access denied; asking for the
    // right to delete it tells a held file (a sharing violation) from a protected one.
    if (why == std::errc::permission_denied) {
      HANDLE probe = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
      } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
        return std::make_error_code(std::errc::device_or_resource_busy);
      }
    }
    return why;
  }
  return {};
}

// The move above was written through; a folder has nothing of its own to flush here.
std::error_code SystemFileCalls::flush_folder(const std::filesystem::path&) { return {}; }

#else

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

std::error_code last_system_error() { return last_error(); }

bool process_is_running(std::uint64_t id) {
  // kill gives zero and negative ids a special meaning: 0 is the caller's own process group, and
  // 4294967295 cast to a 32-bit pid_t would be -1, every process it may signal.
  if (id == 0 || id > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 delivers nothing and only checks the target; EPERM means that the process exists but
  // may not be signalled.
  return ::kill(static_cast<pid_t>(id), 0) == 0 || errno == EPERM;
}

std::error_code open_for_reading(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return last_error();
  ::close(fd);
  return {};
}

std::error_code open_for_writing(const std::filesystem::path& path) {
  // Never waits for the reader of a named pipe.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return last_error();
  ::close(fd);
  return {};
}

std::error_code folder_refuses_files(const std::filesystem::path& folder) {
  // Making a file in a folder takes both the right to write its list of names and the right to
  // pass through it.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return last_error();
  return {};
}

std::error_code SystemFileCalls::keep_permissions(const std::filesystem::path& target) {
  struct stat status {};
  // When the target cannot be looked at, as when it does not exist yet, the file keeps the mode
  // create gave it, normally 0666 less the umask.
  if (::stat(target.c_str(), &status) != 0) return {};
  // The mask drops the file type and keeps the permission, set-id and sticky bits: 0100640 becomes
  // 0640. Unlike open, fchmod is not cut down by the umask.
  if (::fchmod(fd_, status.st_mode & 07777) != 0) return last_error();
  return {};
}

SystemFileCalls::~SystemFileCalls() { close(); }

std::error_code SystemFileCalls::create(const std::filesystem::path& path) {
  close();
  // O_EXCL: never into a file another writer made, nor through a link standing there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return last_error();
  fd_ = fd;
  return {};
}

std::error_code SystemFileCalls::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), 1u << 30));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return last_error();
    if (done == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(done));
  }
  return {};
}

std::error_code SystemFileCalls::flush() {
  int result = 0;
  do {
    result = ::fsync(fd_);
  } while (result != 0 && errno == EINTR);
  return result != 0 ? last_error() : std::error_code();
}

std::error_code SystemFileCalls::close() {
  if (fd_ < 0) return {};
  const int fd = fd_;
  // Forgotten before the call: the system may hand the same number to another file at once, and a
  // second close would hit that one.
  fd_ = -1;
  // After EINTR the descriptor is gone all the same, and the bytes were flushed before.
  if (::close(fd) != 0 && errno != EINTR) return last_error();
  return {};
}

std::error_code SystemFileCalls::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename swaps the name in one step, so a reader of `to` finds the old file or the new one; it
  // works only within one file system.
  if (::rename(from.c_str(), to.c_str()) != 0) return last_error();
  return {};
}

std::error_code SystemFileCalls::flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  int result = 0;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // A file system that cannot flush a folder says EINVAL; it keeps its names its own way.
  const std::error_code error = result != 0 && errno != EINVAL ? last_error() : std::error_code();
  ::close(fd);
  // The reason was taken before the close, which may set errno itself.
  return error;
}

#endif

}  // namespace plena
