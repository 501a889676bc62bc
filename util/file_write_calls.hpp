#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace plena {

// The file-system calls a replacing write makes, one new file at a time. The program
// uses the system's; tests put their own in front of them to see the order of the calls
// or to make one of them fail.
class FileWriteCalls {
 public:
  virtual ~FileWriteCalls() = default;
  // Creates the file, which must not exist yet, and opens it for writing.
  virtual std::error_code create(const std::filesystem::path& path) = 0;
  // Gives the file just created the permission bits of `target`, when that exists.
  virtual std::error_code keep_permissions(const std::filesystem::path& target) {
    (void)target;
    return {};
  }
  virtual std::error_code write(std::span<const std::uint8_t> bytes) = 0;
  // Until this returns, what was written may live only in the system's memory.
  virtual std::error_code flush() = 0;
  virtual std::error_code close() = 0;
  // Puts `from` in the place of `to`, replacing a file there.
  virtual std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Makes the folder's list of names, and so a rename in it, last through a power loss.
  virtual std::error_code flush_folder(const std::filesystem::path& folder) = 0;
};

class SystemFileCalls final : public FileWriteCalls {
 public:
  SystemFileCalls() = default;
  SystemFileCalls(const SystemFileCalls&) = delete;
  SystemFileCalls& operator=(const SystemFileCalls&) = delete;
  ~SystemFileCalls() override;

  std::error_code create(const std::filesystem::path& path) override;
  std::error_code keep_permissions(const std::filesystem::path& target) override;
  std::error_code write(std::span<const std::uint8_t> bytes) override;
  std::error_code flush() override;
  std::error_code close() override;
  std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  std::error_code flush_folder(const std::filesystem::path& folder) override;

 private:
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

std::uint64_t current_process_id();

// The reason the system gave for the last call of this thread that failed, the common
// ones as their portable codes.
std::error_code last_system_error();

// Why a file cannot be opened for reading (held by another program without sharing, no
// permission); nothing when it can.
std::error_code open_for_reading(const std::filesystem::path& path);

// Why an existing file cannot be opened for writing (held by another program without
// sharing, no permission); nothing when it can. It is neither made nor changed.
std::error_code open_for_writing(const std::filesystem::path& path);

// Why this program may not make files in an existing folder (no permission, a disk that
// is read only); nothing when it may. Windows answers only when the write is made.
std::error_code folder_refuses_files(const std::filesystem::path& folder);

// Whether a process of that id runs now; one that may not be asked counts as running.
bool process_is_running(std::uint64_t id);

// The system's reason for a failed call in words, for the end of a message: the common
// reasons in Spanish, any other in the system's own words.
std::string system_reason_text(std::error_code error);

}  // namespace plena
