#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "defs/machine_definition.hpp"
#include "media/dsk_kind.hpp"

namespace plena {

// Whether `definition` takes a file of this extension with these first bytes. Several
// families share .dsk, .sna, .rom and .tap; their headers tell them apart.
bool content_matches_core(std::string_view extension, std::span<const std::uint8_t> bytes,
                          const MachineDefinition& definition);

// The number of medium kinds the definition's document declares with extensions.
std::size_t machine_media_count(const MachineDefinition& definition);

using media::has_dsk_signature;

// The machine of `catalogue` to open a file with, when `running` does not take it:
// the candidate with the fewest medium kinds, preferring the running machine's core.
// `usable` says whether a definition can run at all (its core is registered).
std::optional<std::string> suggest_machine_candidates(std::span<const MachineDefinition> catalogue,
                                                      const MachineDefinition& running, std::string_view content_name,
                                                      std::span<const std::uint8_t> bytes,
                                                      const std::function<bool(const MachineDefinition&)>& usable);

}  // namespace plena
