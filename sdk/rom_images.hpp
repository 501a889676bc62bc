#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sdk/definition_fields.hpp"
#include "sdk/host_link.hpp"

// ROM regions of a definition and the images the host resolved for them.
namespace plena::sdk {

struct RegionRef {
  std::string pointer;  // "/memory/{index}"
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};

// One entry per comma-separated part of a region's source: that part's file names in
// their order of preference.
using BankSources = std::vector<std::vector<std::string>>;

// The first "memory" entry whose "region" is the name.
Field<RegionRef> read_memory_regions(const nlohmann::json& document, std::string_view region);

// "bios:" then one part per bank, or one part for several banks; a part lists its
// alternatives separated by '|'. The number of parts must divide the banks expected.
Field<BankSources> read_region_sources(const nlohmann::json& region_entry, std::string_view region_pointer,
                                       std::uint64_t banks);
CoreError region_source_error(std::string_view region_pointer, std::uint64_t banks);

// An image the host answered for a name: its bytes stay valid for the instance's life.
struct RomImage {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

// Asks the host (request 7) for each name in turn and gives the first one it answers.
// A name is passed over when there is no callback, when the host says no, or when it
// leaves the data null with a size above 0.
std::optional<RomImage> fetch_rom_image(const HostLink& host, std::span<const std::string> names) noexcept;

// "BIOS faltante: a o b o c".
CoreError bios_missing_error(std::span<const std::string> names);
CoreError rom_size_error(std::string_view name, std::uint64_t size, std::uint64_t expected);

// The region's bytes, the parts' images one after another. Each part gets an equal slice
// of the total size. An answered image must be exactly that slice's size, or the size of
// the whole region: some dumps hold every bank in one file (the Pentagon's Spanish ROM,
// the Scorpion's 64 KB ROMs), and such a file then gives each part its own slice.
Field<std::vector<std::uint8_t>> load_bios_images(const BankSources& parts, const HostLink& host,
                                                  std::uint64_t total_size);

}  // namespace plena::sdk
