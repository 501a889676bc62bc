#pragma once
#include "defs/content_container.hpp"

namespace plena {

// The content reader's view of the .zip and .7z readers.
class ArchiveContainers final : public ContainerAccess {
 public:
  bool is_container(const std::filesystem::path& path) const override;
  std::expected<std::unique_ptr<Container>, ContainerError> open(const std::filesystem::path& path,
                                                                 const ContainerLimits& limits) const override;
};

}  // namespace plena
