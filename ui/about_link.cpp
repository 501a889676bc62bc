/*
 * Turns the data root into a file URL for a local document: about_link_target checks that the file
 * exists and makes its path absolute, then file_url encodes that path byte by byte.
 */
#include "ui/about_link.hpp"

#include <system_error>

namespace plena::frontend {

namespace fs = std::filesystem;

namespace {

bool plain_url_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/' || c == ':';
}

}  // namespace

std::string file_url(std::string_view text) {
  // A share (//server/share) already names its host; a drive path gets an empty host.
  std::string url = text.starts_with("//") ? "file:" : text.starts_with("/") ? "file://" : "file:///";
  constexpr std::string_view hex = "0123456789ABCDEF";
  for (const char c : text) {
    // Where char is signed, a byte above 0x7F would be negative and index outside hex without this
    // cast. A space, 0x20, becomes "%20".
    const auto byte = static_cast<unsigned char>(c);
    if (plain_url_byte(byte)) {
      url.push_back(c);
    } else {
      url.push_back('%');
      url.push_back(hex[byte >> 4]);
      url.push_back(hex[byte & 0x0F]);
    }
  }
  return url;
}

std::string about_link_target(const fs::path& data_root) {
  if (data_root.empty()) return {};
  const fs::path reference = data_root / "docs" / "cli.md";
  std::error_code ec;
  if (!fs::is_regular_file(reference, ec) || ec) return {};
  const fs::path absolute = fs::absolute(reference, ec);
  if (ec) return {};
  const std::u8string generic = absolute.generic_u8string();
  // The view borrows from generic, which has to live until file_url returns.
  return file_url(std::string_view(reinterpret_cast<const char*>(generic.data()), generic.size()));
}

}  // namespace plena::frontend
