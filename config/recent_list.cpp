/*
 * Keeps the list of recently opened files, newest first, and stores it in the global
 * configuration. save_recent_files makes the path absolute UTF-8 text before merge_recent places
 * it.
 */
#include "config/recent_list.hpp"

#include <algorithm>
#include <system_error>

#include "config/config_messages.hpp"
#include "util/path_text.hpp"

namespace plena::config {

RecentList merge_recent(RecentList list, std::string_view path) {
  // Removing the old entry first moves a reopened file to the front instead of listing it twice.
  std::erase_if(list, [&](const std::string& entry) { return entry == path; });
  list.insert(list.begin(), std::string(path));
  if (list.size() > recent_list_limit) list.resize(recent_list_limit);
  return list;
}

void save_recent_files(ConfigStore& store, RecentList& list, const std::filesystem::path& opened,
                       const Logger& logger) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(opened, ec);
  if (ec) absolute = opened;
  std::string text;
  try {
    text = path_to_utf8(absolute);
  } catch (const std::system_error&) {
    return;  // a name that is not Unicode cannot be stored in the list, nor opened from it
  }
  list = merge_recent(std::move(list), text);
  // The list is already updated, so a failed save costs a warning and not the entry in memory.
  if (auto saved = store.save({ConfigScope::global, {}, std::nullopt}, {{"recent", list}}); !saved) {
    logger.warn(msg::recent_not_saved, saved.error().message);
  }
}

}  // namespace plena::config
