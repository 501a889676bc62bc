/*
 * Serves containers from memory, so code written against ContainerAccess can be tested without
 * archive files. A test registers members under a path; open looks that path up and hands out a
 * FakeContainer with its own copy of them. Errors carry 0 when opening fails and 3 when reading a
 * member fails.
 */
#include "fake_containers.hpp"

#include "util/file_name.hpp"

namespace plena::test {

namespace {

class FakeContainer : public Container {
 public:
  FakeContainer(std::string name, std::vector<FakeMember> stored, bool readable)
      : name_(std::move(name)), stored_(std::move(stored)), readable_(readable) {
    // members_ keeps the order of stored_, so an index into members() is also the index read
    // expects.
    for (const FakeMember& member : stored_) members_.push_back({member.name, member.is_directory});
  }

  std::span<const ContainerMember> members() const override { return members_; }

  std::expected<std::vector<std::uint8_t>, ContainerError> read(std::size_t index) override {
    if (index >= stored_.size()) return std::unexpected(ContainerError{3, name_ + ": indice invalido"});
    if (stored_[index].is_directory) {
      return std::unexpected(ContainerError{3, name_ + ": " + stored_[index].name + ": es una carpeta"});
    }
    if (!readable_) return std::unexpected(ContainerError{3, name_ + ": datos danados"});
    const std::string& bytes = stored_[index].bytes;
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  }

 private:
  std::string name_;
  std::vector<FakeMember> stored_;
  std::vector<ContainerMember> members_;
  bool readable_;
};

}  // namespace

// Adding a path again replaces its members and its readable flag.
void FakeContainers::add(const std::filesystem::path& path, std::vector<FakeMember> members) {
  stored_[path] = Stored{std::move(members), true};
}

void FakeContainers::add_unreadable(const std::filesystem::path& path, std::vector<FakeMember> members) {
  stored_[path] = Stored{std::move(members), false};
}

// The name alone decides, so an unregistered .zip path is still a container here and fails later,
// in open.
bool FakeContainers::is_container(const std::filesystem::path& path) const {
  const std::string extension = lowercase_extension(path.string());
  return extension == "zip" || extension == "7z";
}

std::expected<std::unique_ptr<Container>, ContainerError> FakeContainers::open(const std::filesystem::path& path,
                                                                               const ContainerLimits& limits) const {
  // Counted before the checks, so a refused open counts as well.
  ++opened;
  last_limits = limits;
  if (!is_container(path)) {
    return std::unexpected(ContainerError{0, path.string() + ": no es un contenedor .zip ni .7z"});
  }
  const auto found = stored_.find(path);
  if (found == stored_.end()) return std::unexpected(ContainerError{0, path.string() + ": no existe"});
  return std::make_unique<FakeContainer>(path.string(), found->second.members, found->second.readable);
}

}  // namespace plena::test
