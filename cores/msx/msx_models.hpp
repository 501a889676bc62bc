#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sdk/adapter_support.hpp"

namespace plena::cores::msx {

inline constexpr std::array<const char*, 5> model_ids{
    "msx-cf3000", "msx-vg8020", "msx-mlg30-2", "msx-nms8250", "msx-phc70fd2",
};

// What the core knows of a model before reading its definition: only enough to refuse a
// foreign id and to describe the model without creating it.
struct MsxModel {
  std::string_view id;
  std::string_view keyboard;
  std::uint8_t has_disk_drive = 0;
};

// Exact, case-sensitive comparison of the whole id.
const MsxModel* find_model(std::string_view id) noexcept;

// The machine information JSON of a model: compact, keys sorted.
sdk::Result<std::string> write_machine_info(std::string_view id);

}  // namespace plena::cores::msx
