/*
 * Checks the boot ROMs of the matching machines against an index of the files found and prints a
 * verdict for each. For every missing entry it asks the index for a ROM with another CRC, to tell
 * a different dump from an absent one. The two counters feed the summary and the exit code.
 */
#include "tools/rom_verification.hpp"

#include <fmt/format.h>

#include <cstddef>

#include "archive/rom_set.hpp"
#include "tools/listing_frame.hpp"
#include "tools/listing_messages.hpp"

namespace plena::cli {

int verify_roms(std::span<const MachineDefinition> catalogue, const archive::BiosIndex& bios_index,
                std::optional<std::string_view> pattern, std::ostream& out) {
  const auto machines = filter_machines(catalogue, pattern);
  if (machines.empty()) {
    print_no_match(pattern, out);
    return listing_not_found;
  }
  std::size_t checked = 0;
  std::size_t complete = 0;
  for (const MachineDefinition* definition : machines) {
    // Machines that need no boot ROMs print nothing and stay out of both counts.
    if (definition->bios.empty()) continue;
    ++checked;
    const auto missing = archive::missing_bios_files(*definition, bios_index);
    if (missing.empty()) {
      out << fmt::format(msg::verify_complete, definition->id);
      ++complete;
      continue;
    }
    for (const BiosEntry* entry : missing) {
      if (const auto found = archive::rom_with_other_crc(bios_index, *entry)) {
        out << fmt::format(msg::verify_other_crc, definition->id, entry->name, entry->size,
                           archive::other_crc_text(*found, *entry));
      } else {
        out << fmt::format(msg::verify_missing, definition->id, entry->name, entry->size, entry->crc32);
      }
    }
    out << fmt::format(msg::verify_incomplete, definition->id);
  }
  const std::size_t incomplete = checked - complete;
  out << fmt::format(msg::verify_summary, checked, complete, incomplete);
  // With 3 checked and 2 complete, 1 is incomplete and the result is 5, unless the stream failed,
  // which gives 7 instead. With none checked the result is 0.
  return output_result(out, incomplete > 0 ? listing_roms_missing : listing_done);
}

}  // namespace plena::cli
