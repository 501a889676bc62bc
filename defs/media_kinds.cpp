/*
 * Works out which media kinds and file extensions a machine accepts by combining the "media"
 * section of its definition with the information its core reports. media_extensions collects what
 * is declared, and machine_media_formats narrows that to what the core reads. machine_blank_media
 * then picks from the narrowed list, so it has to be given the result of that step. Missing or
 * misshapen JSON counts as absent and raises no error.
 */
#include "defs/media_kinds.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "util/ascii.hpp"

namespace plena {

namespace {

// The pointer is borrowed from the definition's document and must not outlive it.
const nlohmann::json* media_section(const MachineDefinition& definition) {
  const nlohmann::json& document = definition.document;
  if (!document.is_object()) return nullptr;
  const auto media = document.find("media");
  if (media == document.end() || !media->is_object()) return nullptr;
  return &*media;
}

bool array_holds_text(const nlohmann::json& array, std::string_view text) {
  return std::any_of(array.begin(), array.end(), [text](const nlohmann::json& element) {
    return element.is_string() && element.get_ref<const std::string&>() == text;
  });
}

// The member `key` of `object` when it is an array.
const nlohmann::json* array_member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

}  // namespace

// An unknown name leaves the search at the end of the array, and its distance from the start is 4,
// one past "tape". Inserting a kind in the array therefore shifts the ranks after it.
int media_kind_order(std::string_view kind) {
  static constexpr std::array<std::string_view, 4> known = {"cartridge", "snapshot", "disk", "tape"};
  const auto found = std::find(known.begin(), known.end(), kind);
  return static_cast<int>(found - known.begin());
}

std::vector<std::string> media_extensions(const MachineDefinition& definition, std::string_view kind) {
  const nlohmann::json* media = media_section(definition);
  if (!media) return {};
  std::vector<std::pair<int, std::string>> ranked;
  // A JSON object yields its members sorted by name, not as written: cartridge, disk, snapshot,
  // tape. The rank taken here lets the sort below put snapshot before disk.
  for (const auto& [name, section] : media->items()) {
    if (!kind.empty() && name != kind) continue;
    const nlohmann::json* extensions = array_member(section, "extensions");
    if (!extensions) continue;
    const int rank = media_kind_order(name);
    for (const nlohmann::json& extension : *extensions) {
      if (extension.is_string()) ranked.emplace_back(rank, ascii_lower(extension.get<std::string>()));
    }
  }
  // The sort has to be stable, or extensions of the same kind would lose their declared order.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> result;
  result.reserve(ranked.size());
  for (auto& [rank, extension] : ranked) result.push_back(std::move(extension));
  return result;
}

std::vector<MediaKindFormats> machine_media_formats(const MachineDefinition& definition,
                                                    const nlohmann::json& machine_info) {
  std::vector<std::string> kinds;
  if (const nlohmann::json* media = media_section(definition)) {
    for (const auto& [name, section] : media->items()) kinds.push_back(name);
  }
  // Unknown kinds share rank 4 and keep their order by name, after the known ones.
  std::stable_sort(kinds.begin(), kinds.end(), [](const std::string& a, const std::string& b) {
    return media_kind_order(a) < media_kind_order(b);
  });

  // Stays null when the core gives no "formats" object, and that turns the filter below off.
  const nlohmann::json* formats = nullptr;
  if (machine_info.is_object()) {
    const auto found = machine_info.find("formats");
    if (found != machine_info.end() && found->is_object()) formats = &*found;
  }

  std::vector<MediaKindFormats> result;
  for (const std::string& kind : kinds) {
    const nlohmann::json* readable = formats ? array_member(*formats, kind) : nullptr;
    MediaKindFormats entry{kind, {}};
    for (std::string& extension : media_extensions(definition, kind)) {
      // Once "formats" exists, a kind it does not list loses every extension and is dropped. The
      // declared extension is already in lower case while the core's text is compared as it
      // stands, so the core must list lower case.
      if (formats && (!readable || !array_holds_text(*readable, extension))) continue;
      // Lower-casing can create duplicates: "DSK" and "dsk" both arrive as "dsk", and the first
      // one stays.
      if (std::find(entry.extensions.begin(), entry.extensions.end(), extension) != entry.extensions.end()) {
        continue;
      }
      entry.extensions.push_back(std::move(extension));
    }
    if (!entry.extensions.empty()) result.push_back(std::move(entry));
  }
  return result;
}

// The order of `kinds` decides, not that of the core's list: with the extensions dsk and edsk, and
// a "blank" list of edsk and dsk, the answer is dsk. Nothing is returned when the two have no
// extension in common.
std::optional<std::string> machine_blank_media(std::span<const MediaKindFormats> kinds,
                                               const nlohmann::json& machine_info, std::string_view kind) {
  if (!machine_info.is_object()) return std::nullopt;
  const auto blank = machine_info.find("blank");
  if (blank == machine_info.end()) return std::nullopt;
  const nlohmann::json* creatable = array_member(*blank, kind);
  if (!creatable) return std::nullopt;
  const auto record =
      std::find_if(kinds.begin(), kinds.end(), [kind](const MediaKindFormats& k) { return k.kind == kind; });
  if (record == kinds.end()) return std::nullopt;
  for (const std::string& extension : record->extensions) {
    if (array_holds_text(*creatable, extension)) return extension;
  }
  return std::nullopt;
}

// A "tape_blocks" of another type, such as the number 1, counts as false.
bool machine_has_tape_blocks(const nlohmann::json& machine_info) {
  if (!machine_info.is_object()) return false;
  const auto flag = machine_info.find("tape_blocks");
  return flag != machine_info.end() && flag->is_boolean() && flag->get<bool>();
}

}  // namespace plena
