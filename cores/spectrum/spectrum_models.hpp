#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "sdk/adapter_support.hpp"
#include "sdk/host_link.hpp"

namespace plena::cores::spectrum {

inline constexpr std::array<const char*, 8> model_ids{
    "zx-spectrum-48k",    "zx-spectrum-16k",   "zx-spectrum-128k", "zx-spectrum-plus2",
    "zx-spectrum-plus2a", "zx-spectrum-plus3", "pentagon-128k",    "scorpion-zs256",
};

// A ROM image the host lends for the create call.
struct RomSpan {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};

// The machine information JSON of a model; the same for all eight but for "id".
sdk::Result<std::string> write_machine_info(std::string_view id);

// The first alternative the host answers, which must have the expected size.
sdk::Result<RomSpan> fetch_rom_sized(const sdk::HostLink& host, std::span<const std::string> names,
                                     std::size_t expected_size);
sdk::CoreError missing_rom_error(std::span<const std::string> names);

}  // namespace plena::cores::spectrum
