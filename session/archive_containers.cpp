/*
 * Adapts the archive readers to the Container interface. Opening passes the caller's limits on and
 * wraps the result in an object that owns the archive; reading goes straight through to it. A
 * failure in either step keeps its kind number and message.
 */
#include "session/archive_containers.hpp"

#include "archive/archive.hpp"

namespace plena {
namespace {

ContainerError container_error(archive::ArchiveError error) {
  return {static_cast<std::int32_t>(error.kind), std::move(error.message)};
}

class OpenedArchive final : public Container {
 public:
  explicit OpenedArchive(std::unique_ptr<archive::Archive> archive) : archive_(std::move(archive)) {
    // The list is copied once, in the archive's order, so a position in members() is also the
    // index that read passes to the archive.
    for (const auto& member : archive_->members()) members_.push_back({member.name, member.is_directory});
  }
  std::span<const ContainerMember> members() const override { return members_; }
  std::expected<std::vector<std::uint8_t>, ContainerError> read(std::size_t index) override {
    auto bytes = archive_->read(index);
    if (!bytes) return std::unexpected(container_error(std::move(bytes.error())));
    return std::move(*bytes);
  }

 private:
  std::unique_ptr<archive::Archive> archive_;
  std::vector<ContainerMember> members_;
};

}  // namespace

bool ArchiveContainers::is_container(const std::filesystem::path& path) const {
  return archive::archive_kind_of(path).has_value();
}

std::expected<std::unique_ptr<Container>, ContainerError> ArchiveContainers::open(const std::filesystem::path& path,
                                                                                  const ContainerLimits& limits) const {
  // The limits are matched by position: whole container, single member, member count.
  auto opened = archive::open_archive(path, {limits.max_container_bytes, limits.max_member_bytes, limits.max_members});
  if (!opened) return std::unexpected(container_error(std::move(opened.error())));
  return std::make_unique<OpenedArchive>(std::move(*opened));
}

}  // namespace plena
