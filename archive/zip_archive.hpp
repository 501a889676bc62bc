/*
 * Serves the members of a ZIP container held in memory. open parses the directory once and fills
 * members_ and entries_; read then works from the bytes kept in the object and changes none of its
 * fields.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.hpp"

namespace plena::archive::detail {

// What reading a member needs from its central directory entry.
struct ZipEntry {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t crc32 = 0;
  // Points at the member's local header, counted from the start of the container, not at its data.
  std::uint32_t local_offset = 0;
};

class ZipArchive final : public Archive {
 public:
  static OpenResult open(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits);

  std::span<const ArchiveMember> members() const override { return members_; }
  std::expected<std::vector<std::uint8_t>, ArchiveError> read(std::uint64_t index) override;

 private:
  ZipArchive(std::vector<std::uint8_t> bytes, std::string name, ArchiveLimits limits)
      : bytes_(std::move(bytes)), name_(std::move(name)), limits_(limits) {}

  std::expected<std::vector<std::uint8_t>, ArchiveError> inflate_member(std::uint64_t index,
                                                                        std::span<const std::uint8_t> compressed,
                                                                        std::uint64_t size) const;

  std::vector<std::uint8_t> bytes_;
  std::string name_;
  ArchiveLimits limits_;
  std::vector<ArchiveMember> members_;
  // Parallel to members_: open appends to both together, so one index serves both.
  std::vector<ZipEntry> entries_;
};

}  // namespace plena::archive::detail
