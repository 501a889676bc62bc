/*
 * Keeps the BIOS index as JSON between runs. Loading parses the saved text, offers its records to
 * the folder scan for reuse and writes the result back when the scan reports a change; rereading
 * scans without the saved records. Parsing is all or nothing: one bad record rejects the whole
 * text. The lookup is not stored but rebuilt from the records. A cache that cannot be read or
 * written costs a log line, not the index.
 */
#include "archive/bios_cache.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "archive/messages.hpp"
#include "archive/path_text.hpp"
#include "archive/utf8.hpp"
#include "util/file_io.hpp"
#include "util/json_depth.hpp"
#include "util/path_text.hpp"

namespace plena::archive {
namespace {

using nlohmann::json;

// A text with another number is rejected whole. Raise it when the layout changes or when
// add_member derives other entries; otherwise old records would be reused for as long as size and
// time match.
constexpr std::int64_t schema_version = 1;
constexpr std::uint64_t max_cache_bytes = 0x20000000;

bool is_integer(const json& v) { return v.is_number_integer(); }  // signed or unsigned, never fractional

// Entries of a loose file must lie inside it; an archive's members may be larger than the
// archive itself, so only loose files can be checked here.
bool entry_outside_loose_file(const BiosIndexFile& file, const BiosIndexEntry& entry) {
  if (archive_kind_of(path_of(file.path))) return false;
  // The offset is tested first so that the subtraction cannot wrap, as offset + size could. In a
  // file of 4096 bytes, offset 2048 with size 2048 passes; offset 3072 with size 2048 fails, as
  // only 1024 bytes remain.
  return entry.offset > file.size || entry.size > file.size - entry.offset;
}

std::expected<BiosIndexFile, std::string> parse_file(const json& f) {
  const auto missing = [&](const char* key) { return !f.contains(key); };
  // Each key is tested for presence before it is indexed, because operator[] on a const json
  // requires the key to exist.
  if (!f.is_object() || missing("path") || !f["path"].is_string() || missing("size") || missing("mtime") ||
      !is_integer(f["mtime"]) || missing("members") || !f["members"].is_array() || missing("entries") ||
      !f["entries"].is_array())
    return std::unexpected(std::string(msg::cache_incomplete));
  if (!f["size"].is_number_unsigned()) return std::unexpected(std::string(msg::cache_bad_size));

  BiosIndexFile file;
  file.path = f["path"].get<std::string>();
  file.size = f["size"].get<std::uint64_t>();
  // The parser stores non-negative integers as unsigned, so only a time before 1601 takes the
  // signed branch.
  file.mtime = f["mtime"].is_number_unsigned() ? static_cast<std::int64_t>(f["mtime"].get<std::uint64_t>())
                                               : f["mtime"].get<std::int64_t>();
  for (const json& m : f["members"]) {
    if (!m.is_string()) return std::unexpected(std::string(msg::cache_bad_member));
    file.members.push_back(m.get<std::string>());
  }
  for (const json& e : f["entries"]) {
    if (!e.is_array() || e.size() != 4) return std::unexpected(std::string(msg::cache_bad_entry));
    // The type is tested before get, which would convert a negative or fractional number without
    // complaint.
    for (const json& v : e)
      if (!v.is_number_unsigned()) return std::unexpected(std::string(msg::cache_bad_entry));
    // The order is crc32, size, member, offset, the same as bios_cache_text writes; change both
    // together.
    const std::uint64_t crc = e[0].get<std::uint64_t>(), size = e[1].get<std::uint64_t>();
    const std::uint64_t member = e[2].get<std::uint64_t>(), offset = e[3].get<std::uint64_t>();
    // With two members only 0 and 1 pass, so an accepted entry has a member name to point to.
    if (member >= file.members.size()) return std::unexpected(std::string(msg::cache_bad_entry));
    // Both fields are 32 bits wide in the entry; without this test the casts below would turn
    // 0x100000001 into 1.
    if (crc > 0xFFFFFFFF || size > 0xFFFFFFFF) return std::unexpected(std::string(msg::cache_entry_range));
    const BiosIndexEntry entry{static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(size),
                               static_cast<std::uint32_t>(member), offset};
    if (entry_outside_loose_file(file, entry)) return std::unexpected(std::string(msg::cache_entry_range));
    file.entries.push_back(entry);
  }
  return file;
}

std::string other_version() { return fmt::format(fmt::runtime(msg::cache_other_version), schema_version); }

// The file routines refuse a path that is not Unicode by throwing while they name it.
std::expected<void, std::string> write_cache(const std::filesystem::path& cache_path, const BiosIndex& index) {
  try {
    auto written = write_file(cache_path, bios_cache_text(index));
    if (!written) return std::unexpected(file_error_text(written.error()));
    return {};
  } catch (const std::exception&) {
    return std::unexpected(fmt::format("{}: {}", msg::file_unwritable, path_message_text(cache_path)));
  }
}

void save_index(const std::filesystem::path& cache_path, const BiosIndex& index, const Logger& logger) {
  if (auto written = write_cache(cache_path, index); !written)
    logger.log(LogLevel::warn, msg::bios_cache_not_saved, written.error());
}

}  // namespace

std::expected<BiosIndex, std::string> parse_bios_cache(std::span<const std::uint8_t> text) {
  // No exceptions and no comments: a syntax error, invalid UTF-8 included, gives a discarded value.
  const std::string_view raw(reinterpret_cast<const char*>(text.data()), text.size());
  // Nesting is measured on the raw text, before the parser builds anything from it.
  if (!json_depth_within(raw)) return std::unexpected(json_too_deep_text());
  const json doc = json::parse(raw, nullptr, false, false);
  if (doc.is_discarded()) return std::unexpected(std::string(msg::cache_not_json));
  if (!doc.is_object()) return std::unexpected(std::string(msg::cache_not_object));
  const auto version = doc.find("schema_version");
  // The type is tested as well as the value, because json compares 1.0 equal to 1.
  if (version == doc.end() || !is_integer(*version) || *version != schema_version)
    return std::unexpected(other_version());
  const auto files = doc.find("files");
  if (files == doc.end() || !files->is_array()) return std::unexpected(std::string(msg::cache_no_files));

  BiosIndex index;
  index.files.reserve(files->size());
  for (const json& f : *files) {
    auto file = parse_file(f);
    if (!file) return std::unexpected(std::move(file.error()));
    index.files.push_back(std::move(*file));
  }
  // Must follow the loop, since the lookup holds positions in `files`. `changed` keeps its default
  // of false.
  index.rebuild_lookup();
  return index;
}

std::string bios_cache_text(const BiosIndex& index) {
  json files = json::array();
  for (const BiosIndexFile& file : index.files) {
    json members = json::array();
    // Names are made valid UTF-8 first because dump() throws on stray bytes by default.
    for (const std::string& m : file.members) members.push_back(valid_utf8(m));
    json entries = json::array();
    for (const BiosIndexEntry& e : file.entries)
      entries.push_back(
          json::array({std::uint64_t{e.crc32}, std::uint64_t{e.size}, std::uint64_t{e.member}, e.offset}));
    files.push_back(json{{"entries", std::move(entries)},
                         {"members", std::move(members)},
                         {"mtime", file.mtime},
                         {"path", valid_utf8(file.path)},
                         {"size", file.size}});
  }
  return json{{"files", std::move(files)}, {"schema_version", schema_version}}.dump();
}

BiosIndex load_bios_index(const std::filesystem::path& bios_folder, const std::filesystem::path& cache_path,
                          const Logger& logger, const BiosScanLimits& limits) {
  std::optional<BiosIndex> saved;
  std::error_code ec;
  // A cache that does not exist goes straight to the scan, without a message about a discarded
  // one.
  if (std::filesystem::exists(std::filesystem::status(cache_path, ec)) && !ec) {
    auto bytes = read_file(cache_path, max_cache_bytes);
    auto parsed = bytes ? parse_bios_cache(*bytes) : std::unexpected(file_error_text(bytes.error()));
    if (parsed) {
      saved = std::move(*parsed);
    } else {
      logger.log(LogLevel::info, msg::bios_cache_discarded, parsed.error());
    }
  }
  if (!saved) logger.log(LogLevel::info, msg::bios_indexing, path_message_text(bios_folder));

  BiosIndex index = scan_bios_folder(bios_folder, saved ? &*saved : nullptr, logger, limits);
  // The scan copies the records it reuses, so nothing points into the saved index any more.
  // Releasing it here avoids holding both indexes while the cache text is built.
  saved.reset();
  if (index.changed) save_index(cache_path, index, logger);
  return index;
}

bool reread_bios_index(BiosIndex& index, const std::filesystem::path& bios_folder,
                       const std::filesystem::path& cache_path, const Logger& logger, const BiosScanLimits& limits) {
  // Without a saved index the scan has nothing to reuse and must read the files themselves.
  BiosIndex fresh = scan_bios_folder(bios_folder, nullptr, logger, limits);
  // The records are compared because `fresh.changed` is no answer here: a scan without a saved
  // index sets it every time.
  if (fresh.files == index.files) {
    // The reading has just confirmed the records, so none of them rests on the cache any longer.
    index.from_cache = 0;
    return false;
  }
  logger.log(LogLevel::info, msg::bios_cache_stale);
  save_index(cache_path, fresh, logger);
  index = std::move(fresh);
  return true;
}

}  // namespace plena::archive
