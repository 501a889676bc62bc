#pragma once
#include <cstddef>
#include <span>
#include <string_view>

namespace plena {

// One row of a family's constant table of formats, keyed by file extension: the
// extension (lower case, no dot), its reader, and its writer or null for a format that is
// only read. The reader and writer types depend on the medium kind.
template <class Reader, class Writer = std::nullptr_t>
struct MediaFormat {
  std::string_view extension;
  Reader reader = nullptr;
  Writer writer = nullptr;
};

// Exact comparison, no dot, no case folding; an empty extension matches no row.
bool same_extension(std::string_view row, std::string_view extension) noexcept;

template <class Row, std::size_t Extent>
const Row* find_media_format(std::span<const Row, Extent> table, std::string_view extension) noexcept {
  for (const Row& row : table) {
    if (same_extension(row.extension, extension)) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace plena
