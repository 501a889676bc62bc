#include "util/file_lock.hpp"

#include <system_error>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plena {

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock&& other) noexcept { *this = std::move(other); }

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this == &other) return *this;
  release();
#ifdef _WIN32
  handle_ = std::exchange(other.handle_, nullptr);
#else
  fd_ = std::exchange(other.fd_, -1);
#endif
  path_ = std::move(other.path_);
  return *this;
}

#ifdef _WIN32

bool FileLock::held() const { return handle_ != nullptr; }

FileLock::Outcome FileLock::try_lock(const std::filesystem::path& path) {
  release();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::busy : Outcome::unavailable;
  }
  OVERLAPPED whole{};
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return error == ERROR_LOCK_VIOLATION ? Outcome::busy : Outcome::unavailable;
  }
  handle_ = file;
  path_ = path;
  return Outcome::taken;
}

void FileLock::release() {
  if (handle_ == nullptr) return;
  CloseHandle(static_cast<HANDLE>(handle_));
  // Nobody opens the file sharing it for deletion: while another run has it open, the
  // deletion fails and the file stays for that run; once none has, it goes.
  DeleteFileW(path_.c_str());
  handle_ = nullptr;
  path_.clear();
}

#else

bool FileLock::held() const { return fd_ >= 0; }

FileLock::Outcome FileLock::try_lock(const std::filesystem::path& path) {
  release();
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // A holder removes the file as it lets go; a lock won on a file already removed is
  // worth nothing, so it is taken again on the file the name now gives.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Outcome::unavailable;
    // flock, not fcntl: two sessions of one process must also keep each other out.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      return error == EWOULDBLOCK ? Outcome::busy : Outcome::unavailable;
    }
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino) {
      fd_ = fd;
      path_ = path;
      return Outcome::taken;
    }
    ::close(fd);
  }
  return Outcome::unavailable;
}

void FileLock::release() {
  if (fd_ < 0) return;
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}

#endif

}  // namespace plena
