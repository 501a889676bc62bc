#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plena::archive {

struct ArchiveLimits {
  std::uint64_t max_archive_bytes = 0x10000000;
  std::uint64_t max_member_bytes = 0x4000000;
  std::uint32_t max_members = 0x10000;
};

struct ArchiveMember {
  std::string name;
  std::uint64_t size = 0;
  std::optional<std::uint32_t> crc32;
  bool is_directory = false;
};

enum class ArchiveErrorKind : std::int32_t {
  not_found = 0,
  read_failed = 1,
  too_large = 2,
  invalid = 3,
  unsupported = 4,
};

struct ArchiveError {
  ArchiveErrorKind kind = ArchiveErrorKind::invalid;
  std::string message;
};

// An opened container: the member list is fixed at opening, each member is decompressed
// and verified when it is read. One thread at a time (the 7z reader caches a solid block).
class Archive {
 public:
  virtual ~Archive() = default;
  virtual std::span<const ArchiveMember> members() const = 0;
  virtual std::expected<std::vector<std::uint8_t>, ArchiveError> read(std::uint64_t index) = 0;
};

using OpenResult = std::expected<std::unique_ptr<Archive>, ArchiveError>;

enum class ArchiveKind { zip = 0, seven_zip = 1 };

// Decided by the file name's extension only; the bytes are not looked at.
std::optional<ArchiveKind> archive_kind_of(const std::filesystem::path& path);

OpenResult open_archive(const std::filesystem::path& path, ArchiveLimits limits);

// "<archive name>: <text>"; member errors pass "<member>: <text>" as the text.
ArchiveError archive_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view text);
ArchiveError member_error(ArchiveErrorKind kind, std::string_view archive_name, std::string_view member,
                          std::string_view text);

}  // namespace plena::archive
