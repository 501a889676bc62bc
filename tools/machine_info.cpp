/*
 * Builds the JSON documents that describe the catalogue and prints them. systems_json and
 * system_info_json both start with the metadata version and the members from add_identity; the
 * second then adds hardware, media, boot ROM, input and option data. The two commands pass the
 * finished document to print_json_document, which turns it into text and lets output_result choose
 * the exit code. Since ordered_json keeps insertion order, the order of the assignments is the
 * order of the output.
 */
#include "tools/machine_info.hpp"

#include <fmt/format.h>

#include <string>

#include "defs/definition_catalogue.hpp"
#include "tools/input_info.hpp"
#include "tools/listing_frame.hpp"
#include "tools/listing_messages.hpp"
#include "tools/machine_media.hpp"
#include "util/ascii.hpp"
#include "util/user_text.hpp"

namespace plena::cli {

namespace {

using nlohmann::ordered_json;

constexpr int metadata_version = 1;

// Compares ids exactly. With an empty core list every machine is reported as unavailable, but it
// still appears in the document.
bool core_available(const MachineDefinition& definition, std::span<const CoreRecord> cores) {
  for (const CoreRecord& core : cores) {
    if (core.id == definition.core) return true;
  }
  return false;
}

// The identity members both documents share, in their order.
void add_identity(ordered_json& out, const MachineDefinition& definition, std::span<const CoreRecord> cores) {
  out["id"] = definition.id;
  out["mame"] = definition.mame;
  out["name"] = definition.name;
  out["manufacturer"] = definition.manufacturer;
  // A definition without a family is grouped under its manufacturer, so the member is empty only
  // when both are.
  out["family"] = definition.family.empty() ? definition.manufacturer : definition.family;
  out["region"] = definition.region;
  out["year"] = definition.year;
  out["core"] = definition.core;
  out["available"] = core_available(definition, cores);
}

// Eight lowercase digits with leading zeros, as a JSON string: 0x1234 becomes "00001234".
std::string crc_text(std::uint32_t crc) { return fmt::format("{:08x}", crc); }

// Keeps the order of the definition's list. A machine without boot ROMs gives an empty array, so
// the member is present in either case.
ordered_json bios_json(const MachineDefinition& definition) {
  ordered_json out = ordered_json::array();
  for (const BiosEntry& entry : definition.bios) {
    ordered_json alternates = ordered_json::array();
    for (std::uint32_t crc : entry.alternates) alternates.push_back(crc_text(crc));
    ordered_json item = ordered_json::object();
    item["name"] = entry.name;
    item["size"] = entry.size;
    item["crc32"] = crc_text(entry.crc32);
    item["required"] = entry.required;
    item["alternates"] = std::move(alternates);
    out.push_back(std::move(item));
  }
  return out;
}

ordered_json media_json(const MachineDefinition& definition) {
  ordered_json out = ordered_json::object();
  // The loop keeps the returned vector alive until it ends, so the extension lists can be moved
  // out instead of copied. A machine without media kinds gives an empty object.
  for (MediaKindExtensions& kind : media_kinds(definition)) out[kind.kind] = std::move(kind.extensions);
  return out;
}

// Gives an empty array when the definition has no options; otherwise the value is copied whole,
// without checking its type or contents.
ordered_json options_json(const MachineDefinition& definition) {
  const nlohmann::json& document = definition.document;
  if (!document.is_object()) return ordered_json::array();
  const auto options = document.find("options");
  if (options == document.end()) return ordered_json::array();
  // The conversion walks the sorted document, so every object keeps its key order.
  return ordered_json(*options);
}

}  // namespace

ordered_json systems_json(std::span<const MachineDefinition> catalogue, std::span<const CoreRecord> cores) {
  ordered_json systems = ordered_json::array();
  for (const MachineDefinition& definition : catalogue) {
    // Hidden machines are left out only here; system_info_json does not look at the flag, so they
    // can still be described by name.
    if (definition.hidden) continue;
    ordered_json entry = ordered_json::object();
    add_identity(entry, definition, cores);
    systems.push_back(std::move(entry));
  }
  ordered_json out = ordered_json::object();
  out["metadata_version"] = metadata_version;
  out["systems"] = std::move(systems);
  return out;
}

ordered_json system_info_json(const MachineDefinition& definition, std::span<const CoreRecord> cores) {
  ordered_json out = ordered_json::object();
  out["metadata_version"] = metadata_version;
  add_identity(out, definition, cores);
  // Any accuracy other than cycle_exact is reported as functional, including a value added to the
  // enum later.
  out["accuracy"] = definition.accuracy == Accuracy::cycle_exact ? "cycle_exact" : "functional";

  ordered_json cpu = ordered_json::object();
  cpu["type"] = definition.cpu_type;
  cpu["clock_hz"] = definition.clock_hz;
  out["cpu"] = std::move(cpu);

  ordered_json video = ordered_json::object();
  video["width"] = definition.width;
  video["height"] = definition.height;
  video["max_width"] = definition.max_width;
  video["max_height"] = definition.max_height;
  video["aspect_ratio"] = definition.aspect_ratio;
  out["video"] = std::move(video);

  out["media"] = media_json(definition);
  out["bios"] = bios_json(definition);
  out["input"] = input_json(definition.input);
  out["options"] = options_json(definition);
  return out;
}

int print_json_document(const ordered_json& document, std::ostream& out) {
  // The whole text is made before the first byte is written, so a dump that throws on invalid
  // UTF-8 leaves the stream untouched.
  out << document.dump(2, ' ', false, ordered_json::error_handler_t::strict) << '\n';
  return output_result(out);
}

int list_systems(std::span<const MachineDefinition> catalogue, std::span<const CoreRecord> cores, std::ostream& out) {
  return print_json_document(systems_json(catalogue, cores), out);
}

int show_system_info(std::span<const MachineDefinition> catalogue, std::string_view name,
                     std::span<const CoreRecord> cores, const Logger& logger, std::ostream& out) {
  const MachineDefinition* definition = find_definition(catalogue, ascii_lower(name));
  if (definition == nullptr) {
    logger.error(msg::unknown_machine, quoted_user_text(name));
    return listing_not_found;
  }
  return print_json_document(system_info_json(*definition, cores), out);
}

}  // namespace plena::cli
