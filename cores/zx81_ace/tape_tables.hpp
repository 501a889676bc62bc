#pragma once
#include <array>
#include <span>
#include <string_view>

// The tape extensions each machine's format table reads. Interim: these lists give way to
// the media library's format tables once those are in the tree.
namespace plena::cores::zx81_ace {

inline std::span<const std::string_view> sinclair_tape_extensions() {
  static constexpr std::array<std::string_view, 6> rows = {"tap", "tzx", "cdt", "p", "81", "p81"};
  return rows;
}

inline std::span<const std::string_view> ace_tape_extensions() {
  static constexpr std::array<std::string_view, 2> rows = {"tap", "tzx"};
  return rows;
}

}  // namespace plena::cores::zx81_ace
