/*
 * Prints the three text listings of the catalogue: names, media and boot ROMs. Each command gives
 * print_listing a header and a callable that prints one machine; print_listing does the filtering,
 * the no-match case and the final check of the stream. The callable is also told whether its
 * machine is the first, which only list_roms uses. Columns are made with pad_column, so headers
 * and rows have to use the same two widths to line up.
 */
#include "tools/machine_listings.hpp"

#include <fmt/format.h>

#include <string>

#include "media/media_lookup.hpp"
#include "tools/listing_frame.hpp"
#include "tools/listing_messages.hpp"
#include "tools/machine_media.hpp"
#include "util/ascii.hpp"

namespace plena::cli {

namespace {

// Widths include the gap to the next column: an id of 19 bytes gets one space, while one of 20
// bytes takes 21 and shifts the rest of its row.
constexpr std::size_t first_column = 20;
constexpr std::size_t second_column = 12;

// A kind without a word of its own, such as "snapshot", is returned as given. That view points
// into the caller's text, which has to stay alive while it is used.
std::string_view kind_word(std::string_view kind) {
  if (kind == "tape") return msg::kind_tape;
  if (kind == "disk") return msg::kind_disk;
  if (kind == "cartridge") return msg::kind_cartridge;
  return kind;
}

void print_machine_media(const MachineDefinition& definition, std::ostream& out) {
  const std::vector<MediaKindExtensions> kinds = media_kinds(definition);
  if (kinds.empty()) {
    out << pad_column(definition.id, first_column) << msg::media_none;
    return;
  }
  bool first = true;
  for (const MediaKindExtensions& kind : kinds) {
    // The id stands only on the machine's first line; on later ones an empty text padded to 20
    // spaces keeps the kinds aligned.
    std::string line = pad_column(first ? std::string_view(definition.id) : std::string_view{}, first_column);
    line += pad_column(kind_word(kind.kind), second_column);
    // Extensions the definition declares but no reader takes would only end in an error.
    std::string unread;
    for (const std::string& extension : kind.extensions) {
      // Only the reader lookup uses lower case; the extension is printed as the definition spells
      // it.
      std::string& list = media::has_format_reader(kind.kind, ascii_lower(extension)) ? line : unread;
      // The padded line already ends in a space and unread starts empty, so the first extension of
      // either list gets no separator: "tap" and "tzx" give ".tap .tzx".
      if (list.size() > 0 && list.back() != ' ') list += ' ';
      list += '.';
      list += extension;
    }
    if (!unread.empty()) {
      // After readable extensions the note is set off by two spaces; with none, the line still
      // ends in the column's padding and needs no more.
      if (line.back() != ' ') line += "  ";
      line += fmt::format(msg::media_not_read, unread);
    }
    line += '\n';
    out << line;
    first = false;
  }
}

void print_machine_roms(const MachineDefinition& definition, std::ostream& out) {
  if (definition.bios.empty()) {
    out << fmt::format(msg::roms_not_needed, definition.id, definition.name);
    return;
  }
  out << fmt::format(msg::roms_header, definition.id, definition.name);
  out << pad_column(msg::roms_name, first_column) << msg::roms_columns;
  for (const BiosEntry& entry : definition.bios) {
    // An entry without a variant passes an empty text, so its row ends after the CRC or the
    // optional mark.
    const std::string variant = entry.variant.empty() ? std::string() : fmt::format(msg::roms_variant, entry.variant);
    out << pad_column(entry.name, first_column)
        << fmt::format(msg::roms_line, entry.size, entry.crc32, entry.required ? "" : msg::roms_optional, variant);
  }
}

// The frame the listings share: the matching machines, or the no-match line and 3;
// the header, then each machine; the stream's state decides the result.
template <typename PrintMachine>
int print_listing(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
                  std::ostream& out, std::string_view header, PrintMachine print_machine) {
  const auto machines = filter_machines(catalogue, pattern);
  if (machines.empty()) {
    print_no_match(pattern, out);
    return listing_not_found;
  }
  out << header;
  bool first = true;
  for (const MachineDefinition* definition : machines) {
    print_machine(*definition, first);
    first = false;
  }
  return output_result(out);
}

}  // namespace

int list_machines(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
                  std::ostream& out) {
  const std::string header = pad_column(msg::machines_name, first_column) +
                             pad_column(msg::machines_mame, second_column) + msg::machines_description;
  return print_listing(catalogue, pattern, out, header, [&](const MachineDefinition& definition, bool) {
    out << pad_column(definition.id, first_column) << pad_column(definition.mame, second_column)
        << fmt::format(msg::machines_line, definition.name, definition.manufacturer, definition.year);
  });
}

int list_media(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
               std::ostream& out) {
  const std::string header = pad_column(msg::media_machine, first_column) +
                             pad_column(msg::media_medium, second_column) + msg::media_extensions;
  return print_listing(catalogue, pattern, out, header,
                       [&](const MachineDefinition& definition, bool) { print_machine_media(definition, out); });
}

int list_roms(std::span<const MachineDefinition> catalogue, std::optional<std::string_view> pattern,
              std::ostream& out) {
  return print_listing(catalogue, pattern, out, "", [&](const MachineDefinition& definition, bool first) {
    // The blank line goes before every machine but the first, so the listing neither starts nor
    // ends with one.
    if (!first) out << '\n';
    print_machine_roms(definition, out);
  });
}

}  // namespace plena::cli
