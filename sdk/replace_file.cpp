/*
 * Writes the bytes to the target's name plus ".tmp" in the same folder, then renames that file
 * over the target, so a failed write leaves the previous file in place. Calls for one target must
 * not overlap, because they share the temporary name.
 */
#include "sdk/replace_file.hpp"

#include <fmt/format.h>

#include <fstream>
#include <system_error>

#include "sdk/messages.hpp"

namespace plena::sdk {

namespace {

std::string utf8_of(const std::filesystem::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              std::span<const std::uint8_t> bytes) {
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  std::error_code ignored;
  if (target.has_parent_path()) {
    // An error here is ignored because opening the file below then fails and reports it.
    std::filesystem::create_directories(target.parent_path(), ignored);
  }
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out && !bytes.empty()) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Closing flushes buffered bytes, so the stream is tested only afterwards; a full disk may
    // show up just here.
    out.close();
    if (!out) {
      std::filesystem::remove(temporary, ignored);
      return std::unexpected(fmt::format(msg::cannot_write, utf8_of(target)));
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    return std::unexpected(fmt::format(msg::cannot_write, utf8_of(target)));
  }
  return {};
}

}  // namespace plena::sdk
