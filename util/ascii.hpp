#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plena {

// Lower-cases the ASCII letters A to Z only; every other byte (UTF-8 included) stays.
std::string ascii_lower(std::string_view text);

// Upper-cases the ASCII letters a to z only.
std::string ascii_upper(std::string_view text);

// Bytes read from a file, fit to show in a message: printable ASCII stays (a backslash is
// doubled), every other byte becomes \xNN, and more than `limit` bytes end in "...", so a
// garbage name can neither flood nor garble the terminal.
std::string printable_excerpt(std::string_view bytes, std::size_t limit = 32);

}  // namespace plena
