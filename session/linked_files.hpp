#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plena {

// A name a medium gives for another file may only reach into the folders the host
// searches: absolute names, drive letters and ".." are refused.
bool linked_name_allowed(std::string_view request);

// The first existing plain file for the request, trying in each folder in turn the
// request as a relative path and then its last component alone; never a file that a
// link inside the request leads out of its folder. None for a refused or empty request.
std::optional<std::filesystem::path> find_linked_file(std::string_view request,
                                                      const std::vector<std::filesystem::path>& folders);

}  // namespace plena
