#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_config.hpp"
#include "sdk/definition_fields.hpp"

// The only code of the core that looks at the definition document: everything else takes
// its settings from the SpectrumConfig it gives. Every refusal is a definition error
// (status 6, "definicion: {pointer}: {text}"); nothing throws out of the reader.
namespace plena::cores::spectrum {

template <class T>
using Field = sdk::Field<T>;

Field<SpectrumConfig> read_definition(const nlohmann::json& document);

std::optional<BasicDialect> find_basic_dialect(std::string_view name);

Field<void> read_memory_map(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_uspeech_chip(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_beta128_chip(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_mikroplus_chip(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_video(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_media(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_input(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_disk_boot(const nlohmann::json& document, SpectrumConfig& config);
Field<void> read_boot(const nlohmann::json& document, std::string_view kind, bool& fast_load,
                      std::vector<KeyPress>& keys);
// One ROM file name parameter of a chip: alternatives separated by '|', none empty.
Field<std::vector<std::string>> read_rom_name(const nlohmann::json& params, std::string_view key,
                                              std::string_view pointer);

// Whether the values read fit together; the reason without pointer or prefix when not.
std::optional<std::string> check_definition(const SpectrumConfig& config);

// Whether two ports hold light guns read on one connection (two Kempston ones, two on the
// EAR...): the reason, naming the later of the two ports, or for `port` (from 0) when it
// is one of them.
std::optional<std::string> light_gun_clash(const sdk::InputMap& input, std::optional<std::size_t> port = std::nullopt);

}  // namespace plena::cores::spectrum
