#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace plena::archive {

// path_to_utf8 that cannot throw: a path that is not valid Unicode (file names on POSIX are
// bytes) keeps its bytes as they are, so messages and index keys still name the file.
std::string utf8_of(const std::filesystem::path& path);

// The inverse for paths the index keeps. On POSIX the text's bytes are the path's bytes, so
// a name kept by utf8_of finds its file again.
std::filesystem::path path_of(std::string_view text);

}  // namespace plena::archive
