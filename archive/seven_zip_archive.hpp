#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include "7z.h"
}

#include "archive/archive.hpp"

namespace plena::archive::detail {

// The SDK's allocator with two bounds: no single request above 256 MiB (the decoded solid
// block included), and no more than a fixed budget outstanding at once, so that many
// moderate requests from a crafted header cannot add up without limit either.
struct SdkAllocator {
  ISzAlloc vt;
  std::uint64_t outstanding = 0;
  std::uint64_t budget = 0;
};

inline constexpr std::uint64_t sdk_max_allocation = 0x10000000;
inline constexpr std::uint64_t sdk_memory_budget = 0x20000000;

SdkAllocator make_sdk_allocator(std::uint64_t budget);

// The SDK's seekable input over the container bytes held in memory.
struct MemoryStream {
  ISeekInStream vt;
  const std::uint8_t* data = nullptr;
  std::uint64_t size = 0;
  std::uint64_t pos = 0;
};

class SevenZipArchive final : public Archive {
 public:
  static OpenResult open(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits);
  ~SevenZipArchive() override;
  SevenZipArchive(const SevenZipArchive&) = delete;
  SevenZipArchive& operator=(const SevenZipArchive&) = delete;

  std::span<const ArchiveMember> members() const override { return members_; }
  std::expected<std::vector<std::uint8_t>, ArchiveError> read(std::uint64_t index) override;

  // How many times a solid block was decoded; reading members of one block in turn
  // decodes it once.
  std::uint64_t folder_decodes() const { return folder_decodes_; }

 private:
  static constexpr std::size_t look_size = 0x40000;
  struct alignas(32) LookBuffer {
    std::uint8_t data[look_size];
  };

  SevenZipArchive(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits);
  void drop_cache();

  std::vector<std::uint8_t> bytes_;
  std::string name_;
  ArchiveLimits limits_;
  std::unique_ptr<LookBuffer> look_buffer_;
  MemoryStream memory_stream_{};
  CLookToRead2 look_stream_{};
  SdkAllocator allocator_{};
  CSzArEx database_{};
  std::uint32_t cached_folder_ = 0xFFFFFFFF;
  std::uint8_t* cache_ = nullptr;
  std::size_t cache_size_ = 0;
  std::vector<ArchiveMember> members_;
  std::uint64_t folder_decodes_ = 0;
};

}  // namespace plena::archive::detail
