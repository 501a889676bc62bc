#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/keyboard_layout.hpp"
#include "devices/typed_text.hpp"
#include "sdk/definition_fields.hpp"

// A definition's boot keys are read by the core like its other fields, but typing lives
// beside the devices, above the core SDK, so the reader is defined here.
namespace plena::sdk {

// The optional text at the pointer as key presses, each held `hold_frames` frames after at
// least `minimum_wait` released frames; an empty sequence when the text is absent.
Field<std::vector<KeyPress>> read_boot_keys(const nlohmann::json& document, std::string_view pointer,
                                            const KeyboardLayout& layout, std::uint32_t hold_frames,
                                            std::uint32_t minimum_wait);

}  // namespace plena::sdk
