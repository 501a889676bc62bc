#pragma once
#include <filesystem>

namespace plena {

// An advisory lock on a lock file, held for the object's life. The system drops it when
// the process ends in any way, a crash or a kill included, so a lock is never left behind.
class FileLock {
 public:
  enum class Outcome { taken, busy, unavailable };

  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on `path` without waiting, creating the file and its folders.
  // busy: another holder has it; unavailable: the file cannot be made or locked here.
  Outcome try_lock(const std::filesystem::path& path);
  bool held() const;
  void release();

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
  std::filesystem::path path_;
};

}  // namespace plena
