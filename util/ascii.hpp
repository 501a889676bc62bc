#pragma once
#include <string>
#include <string_view>

namespace plena {

// Lower-cases the ASCII letters A to Z only; every other byte (UTF-8 included) stays.
std::string ascii_lower(std::string_view text);

// Upper-cases the ASCII letters a to z only.
std::string ascii_upper(std::string_view text);

}  // namespace plena
