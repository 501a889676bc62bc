#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_config.hpp"
#include "sdk/definition_fields.hpp"

// The only code of the MSX core that looks at the definition document. Every refusal is a
// definition error (status 6, "definicion: {pointer}: {text}"), a value of the wrong JSON
// type included; nothing throws out of the reader.
namespace plena::cores::msx {

template <class T>
using Field = sdk::Field<T>;

Field<MsxConfig> read_definition(const nlohmann::json& document);

// "/chips/{chip}/params/{key}": the default when absent, else an unsigned value from
// minimum to maximum.
Field<std::uint32_t> read_chip_params(const nlohmann::json& document, std::size_t chip, std::string_view key,
                                      std::uint32_t fallback, std::uint32_t minimum, std::uint32_t maximum);

Field<void> read_media(const nlohmann::json& document, MsxConfig& config);
Field<void> read_boot(const nlohmann::json& document, MsxConfig& config);

// Each line, up to and including its line feed, becomes one typing job whose presses
// last 3 frames with 3 free frames before each. The error is the typing message.
std::expected<std::vector<KeyLine>, std::string> split_text_lines(std::string_view text, const KeyboardLayout& layout);

// The memory, drive, port and keyboard rules; the reason when one is broken.
std::optional<std::string> check_layout(const MsxConfig& config);

}  // namespace plena::cores::msx
