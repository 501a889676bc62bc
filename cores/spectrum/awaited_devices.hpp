#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "devices/typed_text.hpp"

// Small stand-ins for shared devices that are not in the tree yet, with the interfaces
// the core is written against. Each goes as soon as the shared one arrives.

namespace plena::cores::spectrum::awaited {

// Boot texts typed keyword by keyword; until the Spectrum typist arrives nothing is typed.
inline std::expected<std::vector<KeyPress>, std::string> parse_spectrum_boot_keys(std::string_view) {
  return std::vector<KeyPress>{};
}

}  // namespace plena::cores::spectrum::awaited
