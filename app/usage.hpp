#pragma once
#include <string>

namespace plena::cli {

// Column where every description of the option list starts.
inline constexpr std::size_t usage_column = 28;

// The full option list built from the option table; builds text only, prints nothing.
std::string print_usage();

// The short help and the version line with the version filled in.
std::string short_help_text();
std::string version_text();

}  // namespace plena::cli
