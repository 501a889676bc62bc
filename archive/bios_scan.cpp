#include <algorithm>
#include <chrono>
#include <map>

#include "archive/bios_index.hpp"
#include "archive/messages.hpp"
#include "archive/path_text.hpp"
#include "util/file_io.hpp"
#include "util/folder_list.hpp"

namespace plena::archive {
namespace fs = std::filesystem;
namespace {

// Windows file times: 100 ns ticks since 1601-01-01 UTC.
std::int64_t ticks_of(fs::file_time_type time) {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  const auto since_1970 = std::chrono::duration_cast<Ticks>(std::chrono::file_clock::to_sys(time).time_since_epoch());
  return since_1970.count() + 116444736000000000;
}

bool is_separator(fs::path::value_type c) { return c == '/' || (fs::path::preferred_separator == '\\' && c == '\\'); }

// Code value order where a run of separators is one separator that sorts before every
// other character, so that a folder's files come before those of "folder-2".
bool path_less(const fs::path& a, const fs::path& b) {
  using Unsigned = std::make_unsigned_t<fs::path::value_type>;
  const auto& x = a.native();
  const auto& y = b.native();
  std::size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    const bool sx = is_separator(x[i]), sy = is_separator(y[j]);
    if (sx && sy) {
      while (i < x.size() && is_separator(x[i])) ++i;
      while (j < y.size() && is_separator(y[j])) ++j;
      continue;
    }
    if (sx != sy) return sx;
    if (x[i] != y[j]) return static_cast<Unsigned>(x[i]) < static_cast<Unsigned>(y[j]);
    ++i, ++j;
  }
  return i == x.size() && j < y.size();
}

// Depth first, folders entered where they are met; linked folders are not entered, nor
// folders the user may not read. False when the walk stopped short (too many files, or a
// folder that could not be read).
bool collect_files_in(const fs::path& folder, const Logger& logger, const BiosScanLimits& limits,
                      std::vector<fs::path>& paths) {
  auto entries = list_folder(folder);
  if (!entries) {
    if (entries.error() == std::errc::permission_denied) return true;
    logger.log(LogLevel::warn, msg::bios_walk_failed, utf8_of(folder), entries.error().message());
    return false;
  }
  for (FolderEntry& entry : *entries) {
    if (entry.is_folder && !entry.is_link) {
      if (!collect_files_in(entry.path, logger, limits, paths)) return false;
      continue;
    }
    if (!entry.is_file) continue;
    if (paths.size() >= limits.max_files) {
      logger.log(LogLevel::warn, msg::bios_too_many_files, limits.max_files);
      return false;
    }
    paths.push_back(std::move(entry.path));
  }
  return true;
}

std::vector<fs::path> collect_files(const fs::path& folder, const Logger& logger, const BiosScanLimits& limits) {
  std::vector<fs::path> paths;
  collect_files_in(folder, logger, limits, paths);
  return paths;
}

std::string relative_text(const fs::path& path, const fs::path& folder) {
  std::string text = utf8_of(path.lexically_relative(folder));
  std::ranges::replace(text, '\\', '/');
  return text;
}

BiosIndexFile index_file(const fs::path& path, BiosIndexFile record, const Logger& logger,
                         const BiosScanLimits& limits) {
  if (archive_kind_of(path)) {
    auto archive = open_archive(path, limits.archive);
    if (!archive) {
      logger.log(LogLevel::warn, msg::bios_ignored, archive.error().message);
      return record;
    }
    const auto members = (*archive)->members();
    for (std::uint64_t k = 0; k < members.size(); ++k) {
      if (members[k].is_directory) continue;
      auto bytes = (*archive)->read(k);
      if (!bytes) {
        logger.log(LogLevel::warn, msg::bios_ignored, bytes.error().message);
        continue;
      }
      record.add_member(limits, *bytes, members[k].name);
    }
  } else if (record.size > limits.max_file_bytes) {
    logger.log(LogLevel::debug, msg::bios_ignored_large, utf8_of(path));
  } else {
    auto bytes = read_file(path, limits.max_file_bytes);
    if (!bytes) {
      logger.log(LogLevel::warn, msg::bios_ignored, bytes.error().message);
      return record;
    }
    record.add_member(limits, *bytes, std::string{});
  }
  return record;
}

}  // namespace

BiosIndex scan_bios_folder(const fs::path& bios_folder, const BiosIndex* saved, const Logger& logger,
                           const BiosScanLimits& limits) {
  BiosIndex index;
  std::map<std::string, const BiosIndexFile*> saved_files;
  if (saved != nullptr)
    for (const BiosIndexFile& file : saved->files) saved_files.emplace(file.path, &file);

  std::error_code ec;
  if (!fs::is_directory(bios_folder, ec)) {
    index.changed = saved == nullptr || !saved->files.empty();
    return index;
  }

  std::vector<fs::path> paths = collect_files(bios_folder, logger, limits);
  std::ranges::sort(paths, path_less);

  std::uint64_t unchanged = 0;
  for (const fs::path& path : paths) {
    std::error_code size_ec, time_ec;
    const std::uintmax_t size = fs::file_size(path, size_ec);
    const fs::file_time_type time = fs::last_write_time(path, time_ec);
    if (size_ec || time_ec) continue;
    BiosIndexFile record{relative_text(path, bios_folder), size, ticks_of(time), {}, {}};

    const auto reuse = saved_files.find(record.path);
    if (reuse != saved_files.end() && reuse->second->size == record.size && reuse->second->mtime == record.mtime) {
      index.files.push_back(*reuse->second);
      saved_files.erase(reuse);
      ++unchanged;
      continue;
    }
    index.files.push_back(index_file(path, std::move(record), logger, limits));
    index.changed = true;
  }
  if (saved == nullptr || !saved_files.empty()) index.changed = true;

  index.from_cache = unchanged;
  index.rebuild_lookup();
  logger.log(LogLevel::debug, msg::bios_scan_summary, index.files.size(), unchanged, index.lookup.size());
  return index;
}

}  // namespace plena::archive
