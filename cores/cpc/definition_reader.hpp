#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/cpc/cpc_config.hpp"
#include "sdk/definition_fields.hpp"

// The only code of the CPC core that reads the definition document. Every refusal is a
// definition error (status 6, "definicion: {pointer}: {text}"); nothing throws out of it.
namespace plena::cores::cpc {

template <class T>
using Field = sdk::Field<T>;

Field<CpcConfig> read_definition(const nlohmann::json& document);

struct MemoryRegion {
  std::string pointer;  // "/memory/{index}"
  const nlohmann::json* entry = nullptr;
};
// The first "/memory" object with this region name whose "start" reads as `start`.
std::optional<MemoryRegion> read_memory_region(const nlohmann::json& document, std::string_view region,
                                               std::uint64_t start);
Field<void> read_memory(const nlohmann::json& document, CpcConfig& config);
// A chip parameter, or the default when the chip or the parameter is absent.
Field<std::uint64_t> read_chip_params(const nlohmann::json& document, std::string_view chip_type, std::string_view name,
                                      std::uint64_t default_value, std::uint64_t maximum);
Field<void> read_media(const nlohmann::json& document, CpcConfig& config);
Field<void> read_boot(const nlohmann::json& document, CpcConfig& config);

// Whether the values read fit together; the reason, reported at "/", when not.
std::optional<std::string> check_definition(const CpcConfig& config);
// Boot text as held key presses; "{f0}" to "{f9}" press the function keys.
std::expected<std::vector<KeyPress>, std::string> split_boot_keys(std::string_view text, const KeyboardLayout& layout);

}  // namespace plena::cores::cpc
