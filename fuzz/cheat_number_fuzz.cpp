// Arbitrary text and limit for the cheat value parser: it must answer none or a
// value within the limit that the text spells in its base, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/cheats_model.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t limit = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
  const auto value = plena::frontend::parse_cheat_number(text, limit);
  if (!value) return 0;
  if (*value > limit) std::abort();
  // Read the number back the plain way and compare.
  std::string digits(text);
  const auto first = digits.find_first_not_of(" \t");
  digits = digits.substr(first, digits.find_last_not_of(" \t") - first + 1);
  int base = 10;
  if (digits[0] == '#' || digits[0] == '$') {
    base = 16;
    digits.erase(0, 1);
  } else if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  }
  if (digits.empty() || digits[0] == '-' || digits[0] == '+' || digits.find_first_of(" \t") != std::string::npos) {
    std::abort();
  }
  char* end = nullptr;
  const unsigned long long expected = std::strtoull(digits.c_str(), &end, base);
  if (*end != '\0' || expected != *value) std::abort();
  return 0;
}
