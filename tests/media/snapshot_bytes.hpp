#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/format_error.hpp"

// Small builders for the snapshot and cartridge fixtures the media tests write byte by byte.
namespace plena::media {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline void put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A file a reader must refuse with this code and message.
struct Refusal {
  const char* name;
  Bytes file;
  std::int32_t code;
  std::string message;
};

template <class Reader>
void expect_refusals(Reader reader, const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    const auto result = reader(c.file);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

}  // namespace plena::media
