#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/machine_definition.hpp"

namespace plena {

// One media kind of a machine with the extensions that its definition declares and
// its core reads: lower-case, without the dot, no duplicates, never empty.
struct MediaKindFormats {
  std::string kind;
  std::vector<std::string> extensions;
};

// "cartridge" 0, "snapshot" 1, "disk" 2, "tape" 3, any other name 4. Every list of
// kinds and extensions follows this order, so when a container holds several
// files a cartridge wins over a snapshot, a snapshot over a disk, a disk over a tape.
int media_kind_order(std::string_view kind);

// The extensions the definition declares for `kind`, or for every kind when `kind`
// is empty, in kind order and then as declared. Duplicates stay.
std::vector<std::string> media_extensions(const MachineDefinition& definition, std::string_view kind);

// Per declared kind, the extensions the core also reads according to the
// "formats" of its machine information; without "formats" every declared
// extension counts. Kinds left without extensions are dropped.
std::vector<MediaKindFormats> machine_media_formats(const MachineDefinition& definition,
                                                    const nlohmann::json& machine_info);

// The first extension of `kind` in which the core can create an empty medium.
std::optional<std::string> machine_blank_media(std::span<const MediaKindFormats> kinds,
                                               const nlohmann::json& machine_info, std::string_view kind);

// Whether the core lists the blocks of a tape ("tape_blocks": true).
bool machine_has_tape_blocks(const nlohmann::json& machine_info);

}  // namespace plena
