#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "defs/content_container.hpp"

namespace plena::test {

// One member of an in-memory container; a folder has no bytes.
struct FakeMember {
  std::string name;
  std::string bytes;
  bool is_directory = false;
};

// Containers kept in memory by path, recognised as the real readers do: by a .zip
// or .7z name. Opening counts, so tests can see that a path was never opened.
class FakeContainers : public ContainerAccess {
 public:
  void add(const std::filesystem::path& path, std::vector<FakeMember> members);
  // Reading any member of this container fails with kind 3.
  void add_unreadable(const std::filesystem::path& path, std::vector<FakeMember> members);

  bool is_container(const std::filesystem::path& path) const override;
  std::expected<std::unique_ptr<Container>, ContainerError> open(const std::filesystem::path& path,
                                                                 const ContainerLimits& limits) const override;

  mutable int opened = 0;
  mutable ContainerLimits last_limits;

 private:
  struct Stored {
    std::vector<FakeMember> members;
    bool readable = true;
  };
  std::map<std::filesystem::path, Stored> stored_;
};

}  // namespace plena::test
