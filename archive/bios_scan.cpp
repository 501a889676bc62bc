/*
 * Walks the BIOS folder and builds its index. The files found are sorted by path, then each is
 * matched with the saved index by relative path, size and time. A match copies the saved record;
 * otherwise the file is read, archives member by member. The lookup is built last, when the
 * positions in `files` are final. `changed` tells the caller that the cache needs rewriting.
 */
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "archive/bios_index.hpp"
#include "archive/messages.hpp"
#include "archive/path_text.hpp"
#include "util/file_io.hpp"
#include "util/folder_walk.hpp"
#include "util/path_text.hpp"

namespace plena::archive {
namespace fs = std::filesystem;
namespace {

// A backslash separates only where it is the platform's own separator; elsewhere it is an ordinary
// character in a file name.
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
    // For "bios/x" and "bios-2/x" the first difference is '/' against '-'. Plain code order would
    // put '-' first; here the separator wins.
    if (sx != sy) return sx;
    // char may be signed, and bytes from 0x80 up would then sort before ASCII.
    if (x[i] != y[j]) return static_cast<Unsigned>(x[i]) < static_cast<Unsigned>(y[j]);
    ++i, ++j;
  }
  // A path that is the beginning of the other comes first; equal paths give false, as sorting
  // requires.
  return i == x.size() && j < y.size();
}

// Depth first, folders entered where they are met; linked folders are not entered, and
// one that may not be read is passed over and told, as a file that may not be read is.
// Nothing when the folder itself is not there.
std::optional<std::vector<FolderEntry>> collect_files(const fs::path& folder, const Logger& logger,
                                                      const BiosScanLimits& limits) {
  auto top = list_folder(folder);
  if (!top) {
    const std::error_code& why = top.error();
    // These three reasons yield an absent result without a message; others are logged first.
    if (why != std::errc::permission_denied && why != std::errc::no_such_file_or_directory &&
        why != std::errc::not_a_directory)
      logger.log(LogLevel::warn, msg::bios_walk_failed, path_message_text(folder), top.error().message());
    return std::nullopt;
  }
  std::vector<FolderEntry> files;
  // Each level's entries, consumed from the front.
  std::vector<std::pair<std::vector<FolderEntry>, std::size_t>> levels;
  levels.emplace_back(std::move(*top), 0);
  while (!levels.empty()) {
    auto& [entries, next] = levels.back();
    if (next == entries.size()) {
      levels.pop_back();
      continue;
    }
    // The entry is moved out and `next` advanced before a level is added below: emplace_back may
    // reallocate `levels`, after which `entries` and `next` would dangle.
    FolderEntry entry = std::move(entries[next++]);
    if (entry.is_folder) {
      auto inner = list_folder(entry.path);
      if (inner) {
        levels.emplace_back(std::move(*inner), 0);
      } else if (inner.error() == std::errc::permission_denied) {
        logger.log(LogLevel::warn, msg::bios_ignored, file_error_text(unreadable_error(entry.path, inner.error())));
      } else {
        logger.log(LogLevel::warn, msg::bios_walk_failed, path_message_text(folder), inner.error().message());
        // Any failure other than a refused folder ends the walk, but the files found so far are
        // kept.
        return files;
      }
      continue;
    }
    if (!entry.is_file) continue;
    // Tested before adding, so exactly max_files are kept and the warning needs one file more. The
    // cut falls in walk order, before the sorting.
    if (files.size() >= limits.max_files) {
      logger.log(LogLevel::warn, msg::bios_too_many_files, limits.max_files);
      return files;
    }
    files.push_back(std::move(entry));
  }
  return files;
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
      // The record stays in the index without entries. While size and time stay the same, the next
      // scan can reuse it and need not open the archive again.
      return record;
    }
    const auto members = (*archive)->members();
    // `k` counts the archive's members, folders included, while add_member numbers only what it
    // stores: with a folder at 0, the file at 1 becomes member 0 of the record.
    for (std::uint64_t k = 0; k < members.size(); ++k) {
      if (members[k].is_directory) continue;
      auto bytes = (*archive)->read(k);
      if (!bytes) {
        logger.log(LogLevel::warn, msg::bios_ignored, bytes.error().message);
        // An unreadable member costs only itself; the others are still indexed.
        continue;
      }
      record.add_member(limits, *bytes, members[k].name);
    }
  } else if (record.size > limits.max_file_bytes) {
    logger.log(LogLevel::debug, msg::bios_ignored_large, path_message_text(path));
  } else {
    // The limit is passed again because record.size dates from the folder listing and the file may
    // have grown since.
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

  auto files = collect_files(bios_folder, logger, limits);
  if (!files) {
    // A folder that cannot be listed gives an empty index, which is news unless the saved one was
    // empty too.
    index.changed = saved == nullptr || !saved->files.empty();
    return index;
  }
  std::ranges::sort(*files, path_less, &FolderEntry::path);

  std::uint64_t unchanged = 0;
  for (const FolderEntry& file : *files) {
    const fs::path& path = file.path;
    BiosIndexFile record{relative_text(path, bios_folder), file.size, file.write_ticks, {}, {}};

    const auto reuse = saved_files.find(record.path);
    if (reuse != saved_files.end() && reuse->second->size == record.size && reuse->second->mtime == record.mtime) {
      index.files.push_back(*reuse->second);
      // Matched records are taken out, so what remains after the loop had no unchanged file in the
      // folder.
      saved_files.erase(reuse);
      ++unchanged;
      continue;
    }
    index.files.push_back(index_file(path, std::move(record), logger, limits));
    index.changed = true;
  }
  // Catches deletions: with a and b saved and only a still there, a is reused, no file is read,
  // and b is left over.
  if (saved == nullptr || !saved_files.empty()) index.changed = true;

  index.from_cache = unchanged;
  index.rebuild_lookup();
  logger.log(LogLevel::debug, msg::bios_scan_summary, index.files.size(), unchanged, index.lookup.size());
  return index;
}

}  // namespace plena::archive
