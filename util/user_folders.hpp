#pragma once
#include <filesystem>

namespace plena {

// The user's folders under the data root, in this order.
struct UserFolders {
  std::filesystem::path bios;
  std::filesystem::path saves;
  std::filesystem::path states;
  std::filesystem::path config;
  std::filesystem::path screenshots;
};

}  // namespace plena
