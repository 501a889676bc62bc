#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace plena {

// What the content reader needs of a .zip or .7z container. The readers live in a
// folder beside this one; whoever builds a run hands in an access over them.

// `name` is the member's full name, folders separated by '/'.
struct ContainerMember {
  std::string name;
  bool is_directory = false;
};

// Kinds as the archive readers give them: 0 the file does not exist (also a path
// that is not a container), 1 reading failed, 2 a limit was exceeded, 3 invalid
// data, 4 unsupported. The message names the container already.
struct ContainerError {
  std::int32_t kind = 3;
  std::string message;
};

struct ContainerLimits {
  std::uint64_t max_container_bytes = 0;
  std::uint64_t max_member_bytes = 0;
  std::uint32_t max_members = 0;
};

// An opened container; closed when released.
class Container {
 public:
  virtual ~Container() = default;
  // In the container's own order.
  virtual std::span<const ContainerMember> members() const = 0;
  // `index` is a position in members().
  virtual std::expected<std::vector<std::uint8_t>, ContainerError> read(std::size_t index) = 0;
};

class ContainerAccess {
 public:
  virtual ~ContainerAccess() = default;
  // Decided by the file name's extension alone (zip, 7z).
  virtual bool is_container(const std::filesystem::path& path) const = 0;
  virtual std::expected<std::unique_ptr<Container>, ContainerError> open(const std::filesystem::path& path,
                                                                         const ContainerLimits& limits) const = 0;
};

}  // namespace plena
