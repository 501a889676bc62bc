/*
 * Supplies ROM images from the places the index points to, without trusting that the folder is
 * unchanged. load_bios_files asks the index for candidates by CRC and size, content_of fetches the
 * file or archive member behind each one, and range_matches checks the bytes before they are
 * copied into an image. The context passed through these calls keeps open archives and contents,
 * so it should live as long as the whole resolution.
 */
#include "archive/rom_loader.hpp"

#include <fmt/format.h>

#include "archive/messages.hpp"
#include "archive/path_text.hpp"
#include "archive/utf8.hpp"
#include "util/crc32.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"
#include "util/user_text.hpp"

namespace plena::archive {
namespace {

// The cache keeps member names that are not UTF-8 with U+FFFD in place of the stray bytes,
// so such a name is matched in that form too.
bool same_member(const std::string& archive_name, const std::string& wanted) {
  // The second test runs only when the archive's own name is invalid UTF-8, so a valid name must
  // match byte for byte.
  return archive_name == wanted || (!is_valid_utf8(archive_name) && valid_utf8(archive_name) == wanted);
}

std::expected<std::vector<std::uint8_t>, std::string> read_member(RomLoadContext& context,
                                                                  const std::filesystem::path& full,
                                                                  const std::string& member) {
  const std::string name = utf8_of(full);
  auto found = context.archives.find(name);
  if (found == context.archives.end()) {
    auto opened = open_archive(full, context.limits.archive);
    if (!opened) return std::unexpected(std::move(opened.error().message));
    // The archive stays open in the context, which also lets a 7z reader reuse its decoded block
    // for the next member.
    found = context.archives.emplace(name, std::move(*opened)).first;
  }
  Archive& archive = *found->second;
  const auto members = archive.members();
  for (std::uint64_t k = 0; k < members.size(); ++k) {
    // Folders are skipped even when the name matches, since they have no bytes to read.
    if (members[k].is_directory || !same_member(members[k].name, member)) continue;
    auto bytes = archive.read(k);
    if (!bytes) return std::unexpected(std::move(bytes.error().message));
    return std::move(*bytes);
  }
  return std::unexpected(
      fmt::format(fmt::runtime(msg::bios_member_gone), path_message_text(full), valid_utf8_text(member)));
}

// The whole file or member behind a candidate, from the context or read now.
std::expected<const std::vector<std::uint8_t>*, std::string> content_of(RomLoadContext& context,
                                                                        const BiosCandidate& candidate) {
  // The key names the whole file or member and not the range, so entries that take different
  // ranges of one file share a single read.
  std::string key = candidate.path + '\n' + candidate.member;
  if (const auto cached = context.contents.find(key); cached != context.contents.end()) return &cached->second;
  const std::filesystem::path full = context.bios_folder / path_of(candidate.path);
  std::vector<std::uint8_t> bytes;
  // An empty member name marks a loose file, read under max_file_bytes; archives have their own
  // limits.
  if (candidate.member.empty()) {
    auto read = read_file(full, context.limits.max_file_bytes);
    if (!read) return std::unexpected(std::move(read.error().message));
    bytes = std::move(*read);
  } else {
    auto read = read_member(context, full, candidate.member);
    if (!read) return std::unexpected(std::move(read.error()));
    bytes = std::move(*read);
  }
  // The returned pointer stays valid while later reads add contents, because std::map does not
  // move its elements on insertion.
  return &context.contents.emplace(std::move(key), std::move(bytes)).first->second;
}

// The index may be older than the folder: the range must still exist and still match.
bool range_matches(const std::vector<std::uint8_t>& bytes, std::uint64_t offset, std::uint32_t size,
                   std::uint32_t crc) {
  // Comparing size with what remains after offset avoids an overflowing sum: for 100 bytes, offset
  // 96 and size 8, only 4 remain and the range is refused.
  if (offset > bytes.size() || size > bytes.size() - offset) return false;
  return crc32_of(std::span(bytes).subspan(offset, size)) == crc;
}

}  // namespace

std::string candidate_label(const BiosCandidate& candidate) {
  return valid_utf8_text(candidate.member.empty() ? candidate.path : candidate.path + ":" + candidate.member);
}

std::vector<const BiosEntry*> load_bios_files(RomLoadContext& context, std::span<const BiosEntry* const> entries,
                                              std::string_view machine_id, const BiosIndex& index, const Logger& logger,
                                              std::vector<RomImage>& images) {
  std::vector<const BiosEntry*> missing;
  for (const BiosEntry* entry : entries) {
    // The main CRC comes first, so an alternate is tried only when no candidate for the main one
    // could be used.
    std::vector<std::uint32_t> accepted{entry->crc32};
    accepted.insert(accepted.end(), entry->alternates.begin(), entry->alternates.end());
    bool found = false;
    for (const std::uint32_t crc : accepted) {
      for (const BiosCandidate& candidate : index.find(crc, entry->size)) {
        auto content = content_of(context, candidate);
        // A failed read and a range that no longer matches are treated alike: a warning is logged
        // and the next candidate gets its turn.
        if (content && range_matches(**content, candidate.offset, entry->size, crc)) {
          logger.log(LogLevel::debug, msg::bios_found, entry->name, crc, candidate_label(candidate));
          // The range is copied, not moved, because the cached content may serve other entries.
          // The pointer arithmetic relies on range_matches having accepted the bounds.
          const auto* start = (*content)->data() + candidate.offset;
          images.push_back(RomImage{entry->name, crc, std::vector<std::uint8_t>(start, start + entry->size)});
          found = true;
          break;
        }
        const std::string reason = content ? std::string(msg::bios_changed) : content.error();
        logger.log(LogLevel::warn, msg::bios_rejected, candidate_label(candidate), entry->name, reason);
      }
      if (found) break;
    }
    if (found) continue;
    // An optional entry that is not found is only logged, so a result with nothing missing does
    // not mean that every entry has an image.
    if (entry->required) {
      missing.push_back(entry);
    } else {
      logger.log(LogLevel::debug, msg::bios_optional_missing, entry->name, entry->crc32, machine_id);
    }
  }
  return missing;
}

}  // namespace plena::archive
