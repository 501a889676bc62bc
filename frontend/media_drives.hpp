#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/machine_definition.hpp"
#include "frontend/content_run.hpp"
#include "session/emulation_session.hpp"
#include "session/launcher.hpp"

namespace plena::frontend {

// The snapshot positions of the drives of one media kind (1 tape, 2 disk, 3 cartridge);
// none without a session.
std::vector<std::uint32_t> drive_indices(const EmulationSession* session, std::uint32_t kind);

// What the title and the status bar name: the content that runs or, with none, the first
// medium in a drive (a new tape or disk, one put in from the Media menu).
std::string shown_content_name(const RunInfo& run, const EmulationSession* session);

// A disk drive's name in the interface's language: the machine's own name for it, else its
// letter.
std::string drive_name(const MachineDefinition* definition, std::uint64_t ordinal);

// What the core running `definition` says of the machine; an empty object when none does.
nlohmann::json core_machine_info(const Launcher& launcher, const MachineDefinition* definition);

// The unit an open list's media go to: the one the list was given, else the unit that holds
// the list's current medium (a list opened as content put its first entry there).
std::optional<std::uint32_t> playlist_drive(const RunInfo& run, const std::vector<MediaUnitInfo>& units);

// The machine to offer for a content `refusing` does not take: the one that ran before the
// change when it takes it, else `named` (the machine the core named, as the log says),
// else the launcher's suggestion.
std::string proposed_machine(const Launcher& launcher, const std::filesystem::path& content,
                             const MachineDefinition& refusing, const MachineDefinition* previous, std::string named);

}  // namespace plena::frontend
