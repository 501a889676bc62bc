#pragma once
#include <array>
#include <string>
#include <string_view>

#include "sdk/adapter_support.hpp"

namespace plena::cores::cpc {

inline constexpr std::array<const char*, 5> model_ids{
    "cpc-464", "cpc-6128", "cpc-464-plus", "cpc-6128-plus", "gx4000",
};

// What the core knows of a model before reading its definition: enough to refuse a
// foreign id and to describe the model without creating it.
struct CpcModel {
  std::string_view id;
  std::string_view keyboard_layout;
  bool has_tape = false;
  bool has_disk = false;
  bool has_cartridge = false;
};

// The row whose id equals the text in length and bytes.
const CpcModel* find_model(std::string_view id) noexcept;

// The machine information document of a model: compact, keys in byte order.
sdk::Result<std::string> write_machine_info(std::string_view id);

}  // namespace plena::cores::cpc
