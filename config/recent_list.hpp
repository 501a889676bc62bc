#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "session/config_store.hpp"
#include "util/log.hpp"

namespace plena::config {

// The files opened last, UTF-8 paths, newest first, no two equal, at most eight.
using RecentList = std::vector<std::string>;

inline constexpr std::size_t recent_list_limit = 8;

// `path` at the front, any equal entry (exact bytes) taken out, the list cut to eight.
RecentList merge_recent(RecentList list, std::string_view path);

// What the window application does when a file was opened: the absolute path goes to
// the front of `list`, and the whole list is saved as "recent" into the global layer. The
// list in memory changes even when the save fails; the failure is logged.
void save_recent_files(ConfigStore& store, RecentList& list, const std::filesystem::path& opened, const Logger& logger);

}  // namespace plena::config
