#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/file_io.hpp"

namespace plena::archive {

// path_to_utf8 that cannot throw: a path that is not valid Unicode (file names on POSIX are
// bytes) keeps its bytes as they are, so messages and index keys still name the file.
std::string utf8_of(const std::filesystem::path& path);

// The inverse for paths the index keeps. On POSIX the text's bytes are the path's bytes, so
// a name kept by utf8_of finds its file again.
std::filesystem::path path_of(std::string_view text);

// read_file for paths that may not be Unicode: such a path gives "no se pudo leer" with
// its bytes instead of an exception.
std::expected<std::vector<std::uint8_t>, FileError> read_whole_file(const std::filesystem::path& path,
                                                                    std::uint64_t limit);

}  // namespace plena::archive
