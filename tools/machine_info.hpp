#pragma once
#include <ostream>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "defs/machine_definition.hpp"
#include "session/core_host.hpp"
#include "util/log.hpp"

namespace plena::cli {

// The machine documents for front ends. Objects keep their members in the order
// added; parts copied from a definition document keep its sorted key order.
// Nothing is translated and no core is asked: only what is already in memory.

// "listsystems": {"metadata_version": 1, "systems": [...]}, one entry per visible
// machine in catalogue order.
nlohmann::ordered_json systems_json(std::span<const MachineDefinition> catalogue, std::span<const CoreRecord> cores);

// "systeminfo": the seventeen members a front end needs to offer one machine.
nlohmann::ordered_json system_info_json(const MachineDefinition& definition, std::span<const CoreRecord> cores);

// Writes the document with an indent of 2 spaces, UTF-8 as is (invalid UTF-8 throws),
// then one line feed. Returns 7 when the stream failed, else 0.
int print_json_document(const nlohmann::ordered_json& document, std::ostream& out);

// The "listsystems" command: the listing document printed. Returns 0 or 7.
int list_systems(std::span<const MachineDefinition> catalogue, std::span<const CoreRecord> cores, std::ostream& out);

// The "systeminfo" command: the machine is looked up with its ASCII capitals made
// small, by id and then by MAME name, hidden machines included. An unknown name
// prints nothing, is logged as an error as typed and gives 3; otherwise 0 or 7.
int show_system_info(std::span<const MachineDefinition> catalogue, std::string_view name,
                     std::span<const CoreRecord> cores, const Logger& logger, std::ostream& out);

}  // namespace plena::cli
