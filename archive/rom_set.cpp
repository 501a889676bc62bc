/*
 * Decides which ROM entries a machine start uses and explains what is lacking. bios_variants
 * splits the entries into common ones and named sets; best_variant then picks a set, using a
 * callback that tells what each set lacks. resolve_bios supplies a callback that reads and
 * verifies files, while missing_bios_files supplies one that only consults the index, so the two
 * can disagree when the folder has changed since indexing. The entry pointers handed around refer
 * to the caller's definition, which must outlive them.
 */
#include "archive/rom_set.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <optional>

#include "archive/messages.hpp"
#include "util/ascii.hpp"

namespace plena::archive {
namespace {

// The set lacking fewest entries; on a tie the earlier one. Empty when one is complete.
template <typename MissingOf>
std::vector<const BiosEntry*> best_variant(const RomSets& sets, MissingOf missing_of) {
  // The optional tells "no set examined yet" from a real result. Without variants it stays unset
  // and the answer is an empty list, so such a machine depends on its common entries alone.
  std::optional<std::vector<const BiosEntry*>> best;
  for (const RomVariantSet& set : sets.variants) {
    auto missing = missing_of(set);
    // Stops at the first complete set, so the callback is not run for later ones. resolve_bios
    // relies on this to add the images of one set only.
    if (missing.empty()) return {};
    // The strict comparison keeps the earlier set on a tie: with 3, 2 and 2 entries missing, the
    // second set wins.
    if (!best || missing.size() < best->size()) best = std::move(missing);
  }
  return best.value_or(std::vector<const BiosEntry*>{});
}

std::string missing_message(std::string_view machine_id, const BiosIndex& index, const RomSets& sets,
                            const std::vector<const BiosEntry*>& missing) {
  std::string text = fmt::format(fmt::runtime(msg::bios_missing_head), machine_id);
  for (const BiosEntry* entry : missing) {
    // A file with the right name but another content gets its own wording; otherwise the name, CRC
    // and size are listed.
    if (const auto found = rom_with_other_crc(index, *entry)) {
      text += fmt::format(fmt::runtime(msg::bios_other_crc_item), entry->name, other_crc_text(*found, *entry));
    } else {
      text += fmt::format(fmt::runtime(msg::bios_missing_item), entry->name, entry->crc32, entry->size);
    }
  }
  // Both item patterns end in a semicolon, and the last one gives way to the full stop that opens
  // the advice. The list must not be empty here, which resolve_bios ensures.
  text.pop_back();
  text += msg::bios_missing_advice;
  if (sets.variants.size() >= 2) {
    std::vector<std::string_view> names;
    for (const RomVariantSet& set : sets.variants) names.push_back(set.name);
    text += fmt::format(fmt::runtime(msg::bios_missing_variants), fmt::join(names, ", "));
  }
  return text;
}

}  // namespace

RomSets bios_variants(std::span<const BiosEntry> bios) {
  RomSets sets;
  // Iterating by reference matters, since the addresses stored below must be those of the caller's
  // entries and not of a loop copy.
  for (const BiosEntry& entry : bios) {
    if (entry.variant.empty()) {
      sets.common.push_back(&entry);
      continue;
    }
    auto set = std::ranges::find(sets.variants, std::string_view(entry.variant), &RomVariantSet::name);
    // The iterator is taken again from insert because growing the vector may invalidate the old
    // one.
    if (set == sets.variants.end()) set = sets.variants.insert(sets.variants.end(), RomVariantSet{entry.variant, {}});
    set->entries.push_back(&entry);
  }
  return sets;
}

std::expected<std::vector<RomImage>, std::string> resolve_bios(std::string_view machine_id,
                                                               std::span<const BiosEntry> bios, const BiosIndex& index,
                                                               const std::filesystem::path& bios_folder,
                                                               const Logger& logger, const BiosScanLimits& limits) {
  RomLoadContext context{bios_folder, limits, {}, {}};
  const RomSets sets = bios_variants(bios);
  std::vector<RomImage> images;
  // Missing common entries do not end the work: the variants are still examined, so that one
  // message can list everything lacking.
  std::vector<const BiosEntry*> missing = load_bios_files(context, sets.common, machine_id, index, logger, images);

  const auto best = best_variant(sets, [&](const RomVariantSet& set) {
    // Images gather in a list local to the set and are moved out only if it proves complete; a
    // partial set leaves nothing behind in the result.
    std::vector<RomImage> set_images;
    auto set_missing = load_bios_files(context, set.entries, machine_id, index, logger, set_images);
    if (set_missing.empty()) {
      logger.log(LogLevel::debug, msg::bios_variant_chosen, machine_id, set.name);
      std::ranges::move(set_images, std::back_inserter(images));
    }
    return set_missing;
  });
  missing.insert(missing.end(), best.begin(), best.end());

  if (missing.empty()) return images;
  return std::unexpected(missing_message(machine_id, index, sets, missing));
}

std::expected<std::vector<RomImage>, std::string> resolve_bios(const MachineDefinition& definition,
                                                               const BiosIndex& index,
                                                               const std::filesystem::path& bios_folder,
                                                               const Logger& logger, const BiosScanLimits& limits) {
  return resolve_bios(definition.id, definition.bios, index, bios_folder, logger, limits);
}

std::vector<const BiosEntry*> find_missing_files(const BiosIndex& index, std::span<const BiosEntry* const> entries) {
  std::vector<const BiosEntry*> missing;
  for (const BiosEntry* entry : entries) {
    // Optional entries are never reported, matching what load_bios_files returns.
    if (!entry->required) continue;
    bool present = !index.find(entry->crc32, entry->size).empty();
    // The alternates are consulted in turn until one has a candidate of the entry's size; none is
    // looked up if the main CRC was present.
    for (auto it = entry->alternates.begin(); !present && it != entry->alternates.end(); ++it)
      present = !index.find(*it, entry->size).empty();
    if (!present) missing.push_back(entry);
  }
  return missing;
}

std::vector<const BiosEntry*> missing_bios_files(std::span<const BiosEntry> bios, const BiosIndex& index) {
  const RomSets sets = bios_variants(bios);
  std::vector<const BiosEntry*> missing = find_missing_files(index, sets.common);
  const auto best =
      best_variant(sets, [&](const RomVariantSet& set) { return find_missing_files(index, set.entries); });
  missing.insert(missing.end(), best.begin(), best.end());
  return missing;
}

std::vector<const BiosEntry*> missing_bios_files(const MachineDefinition& definition, const BiosIndex& index) {
  return missing_bios_files(definition.bios, index);
}

std::optional<MismatchedRom> rom_with_other_crc(const BiosIndex& index, const BiosEntry& entry) {
  // Only the last path component is compared, without regard to ASCII case and with either slash
  // as separator, so "set/IC12.ROM" matches ic12.rom.
  const std::string wanted = ascii_lower(entry.name);
  const auto last_component = [](std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  };
  for (const BiosIndexFile& file : index.files) {
    for (std::uint32_t m = 0; m < file.members.size(); ++m) {
      const std::string& member = file.members[m];
      // An empty member name stands for the loose file itself, whose name then comes from its
      // path.
      if (ascii_lower(last_component(member.empty() ? file.path : member)) != wanted) continue;
      // The whole member is the widest range read from its start.
      const BiosIndexEntry* whole = nullptr;
      // With ranges of 4096 and 8192 bytes both starting at 0, the CRC of the 8192 one is
      // reported.
      for (const BiosIndexEntry& range : file.entries) {
        if (range.member == m && range.offset == 0 && (whole == nullptr || range.size > whole->size)) whole = &range;
      }
      // Without a range starting at 0 there is no CRC to show, so the search goes on to other
      // members and files.
      if (whole == nullptr) continue;
      return MismatchedRom{member.empty() ? file.path : file.path + "/" + member, whole->crc32};
    }
  }
  return std::nullopt;
}

std::string other_crc_text(const MismatchedRom& found, const BiosEntry& entry) {
  return fmt::format(fmt::runtime(msg::bios_other_crc), found.place, found.crc32, entry.crc32);
}

}  // namespace plena::archive
