#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plena::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

  // Writes a file below the folder, creating its parents.
  std::filesystem::path write(const std::filesystem::path& rel, std::string_view bytes) const;
  std::filesystem::path write(const std::filesystem::path& rel, const std::vector<unsigned char>& bytes) const;

 private:
  std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& path);

// What replacing writes of `target` left beside it: files and folders under a name of
// its temporaries.
std::vector<std::filesystem::path> temporaries_of(const std::filesystem::path& target);

// While it lives, no file of this process grows past `bytes` (a write beyond fails with
// "file too large"), which binds root as well; the signal for it is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  unsigned long long old_limit_ = 0;
  void (*old_handler_)(int) = nullptr;
};

}  // namespace plena::test
