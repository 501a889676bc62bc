#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "util/file_name.hpp"
#include "util/text_decode.hpp"

// Whatever the content is called, its file name is one harmless component: joined to a
// folder it names something directly inside that folder.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = plena::content_file_name(std::string_view(reinterpret_cast<const char*>(data), size));
  if (name.empty() || name == "." || name == "..") __builtin_trap();
  if (name.find_first_of("/\\") != std::string::npos) __builtin_trap();
  if (!plena::is_valid_utf8(name)) __builtin_trap();
  const std::filesystem::path folder = "carpeta";
  const std::filesystem::path joined = (folder / std::u8string(name.begin(), name.end())).lexically_normal();
  if (joined.parent_path() != folder || joined.filename().u8string().size() != name.size()) __builtin_trap();
  return 0;
}
