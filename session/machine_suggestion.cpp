#include "session/machine_suggestion.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "defs/media_kinds.hpp"
#include "media/ace_snapshot.hpp"
#include "media/cpc_snapshot.hpp"
#include "media/dsk.hpp"
#include "media/dsk_kind.hpp"
#include "media/family_readers.hpp"
#include "media/snapshot_formats.hpp"
#include "media/spectrum_model.hpp"
#include "media/tap_kind.hpp"
#include "sdk/rom_images.hpp"
#include "util/file_name.hpp"

namespace plena {
namespace {

bool has_at(std::span<const std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  if (bytes.size() < offset || bytes.size() - offset < text.size()) return false;
  return std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

// An MSX cartridge header "AB" sits at the start of the image, or at 0x4000 when the
// first page is left empty.
bool has_msx_rom_header(std::span<const std::uint8_t> bytes) {
  return has_at(bytes, 0, "AB") || has_at(bytes, 0x4000, "AB");
}

bool sniff_accepts(std::string_view core, std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (core == "msx") {
    if (extension == "dsk") return !has_dsk_signature(bytes);
    if (extension == "rom" || extension == "mx1" || extension == "mx2") return has_msx_rom_header(bytes);
  } else if (core == "zx81-ace") {
    if (extension == "tap") return media::sniff_tap_kind(bytes) == 2;
  } else if (core == "amstrad-cpc") {
    if (extension == "dsk") return media::dsk_has_cpc_sectors(bytes);
    if (extension == "sna") return has_at(bytes, 0, "MV - SNA");
  } else if (core == "sinclair-spectrum") {
    if (extension == "dsk") return has_dsk_signature(bytes) && !media::dsk_has_cpc_sectors(bytes);
    if (extension == "sna") return !has_at(bytes, 0, "MV - SNA");
    if (extension == "rom") return !has_msx_rom_header(bytes);
    if (extension == "tap") return media::sniff_tap_kind(bytes) != 2;
  }
  return true;
}

// Whether the machine's RAM, as its definition gives it, holds what a snapshot needs: an Ace
// snapshot's memory up to its top, a CPC snapshot's whole RAM. A machine is only named for
// a file it runs as it is, not after a larger RAM pack is chosen.
bool ram_holds(const MachineDefinition& definition, std::string_view extension, std::span<const std::uint8_t> bytes) {
  const auto ram = sdk::read_memory_regions(definition.document, "ram");
  if (!ram) return true;
  if (definition.core == "zx81-ace" && extension == "ace") {
    const auto snapshot = media::read_ace_snapshot(bytes);
    return !snapshot || ram->start + ram->size >= media::ace_snapshot_ram_end(*snapshot);
  }
  if (definition.core == "amstrad-cpc" && extension == "sna") {
    const auto snapshot = media::read_cpc_sna(bytes);
    return !snapshot || snapshot->ram.size() <= ram->size;
  }
  return true;
}

// The machine a snapshot was taken on, as its reader tells the model (from the file's own
// word, or from its length): a CPC's for "MV - SNA", else a Spectrum's.
std::optional<std::string_view> snapshot_machine(std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (extension == "sna" && has_at(bytes, 0, "MV - SNA")) {
    const auto read = media::read_cpc_sna(bytes);
    if (!read) return std::nullopt;
    return media::cpc_snapshot_machine(*read);
  }
  const media::SnapshotFormat* row = media::find_snapshot_format(extension);
  if (row == nullptr) return std::nullopt;
  const auto read = row->reader(bytes);
  if (!read || static_cast<std::size_t>(read->model) >= media::spectrum_models.size()) return std::nullopt;
  return media::spectrum_model(read->model).machine;
}

}  // namespace

bool content_matches_core(std::string_view extension, std::span<const std::uint8_t> bytes,
                          const MachineDefinition& definition) {
  const auto accepted = media_extensions(definition, "");
  if (std::find(accepted.begin(), accepted.end(), extension) == accepted.end()) return false;
  if (extension.size() != 3) return true;
  return sniff_accepts(definition.core, extension, bytes);
}

std::size_t machine_media_count(const MachineDefinition& definition) {
  const auto& document = definition.document;
  if (!document.is_object()) return 0;
  const auto media = document.find("media");
  if (media == document.end() || !media->is_object()) return 0;
  return static_cast<std::size_t>(std::count_if(media->begin(), media->end(), [](const nlohmann::json& kind) {
    return kind.is_object() && kind.contains("extensions");
  }));
}

std::optional<std::string> suggest_machine_candidates(std::span<const MachineDefinition> catalogue,
                                                      const MachineDefinition& running, std::string_view content_name,
                                                      std::span<const std::uint8_t> bytes,
                                                      const std::function<bool(const MachineDefinition&)>& usable) {
  const std::string extension = lowercase_extension(content_name);
  if (extension.empty()) return std::nullopt;
  if (content_matches_core(extension, bytes, running)) return std::nullopt;

  std::vector<const MachineDefinition*> candidates;
  for (const auto& definition : catalogue) {
    if (definition.id == running.id || definition.hidden || !usable(definition)) continue;
    if (!content_matches_core(extension, bytes, definition) ||
        !media::family_reads(definition.core, extension, bytes) || !ram_holds(definition, extension, bytes)) {
      continue;
    }
    candidates.push_back(&definition);
  }
  if (candidates.empty()) return std::nullopt;

  // Among machines with as many kinds of media, the earliest: a file every model of a line
  // takes was made for the first of them (a 48K tape is for the 48K, not the Pentagon).
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto* a, const auto* b) {
    const std::size_t media_a = machine_media_count(*a);
    const std::size_t media_b = machine_media_count(*b);
    if (media_a != media_b) return media_a < media_b;
    return a->year < b->year;
  });
  // A snapshot names the model it was taken on, before any machine of the running one's
  // line, as the family's core does when it refuses the file: a CPC 6128 Plus's is no
  // 464's, wherever its bytes come from.
  if (const auto taken_on = snapshot_machine(extension, bytes)) {
    for (const auto* candidate : candidates) {
      if (candidate->id == *taken_on) return candidate->id;
    }
    // Taken on a machine that resumes no snapshot (the GX4000): no machine resumes it.
    const auto stated = std::find_if(catalogue.begin(), catalogue.end(),
                                     [&](const MachineDefinition& definition) { return definition.id == *taken_on; });
    if (stated != catalogue.end() && !stated->hidden && !content_matches_core(extension, bytes, *stated)) {
      return std::nullopt;
    }
  }
  for (const auto* candidate : candidates) {
    if (candidate->core == running.core) return candidate->id;
  }
  // Another family: only an answer when every candidate belongs to that one family.
  const auto& core = candidates.front()->core;
  const bool one_core =
      std::all_of(candidates.begin(), candidates.end(), [&](const auto* candidate) { return candidate->core == core; });
  if (!one_core) return std::nullopt;
  return candidates.front()->id;
}

}  // namespace plena
