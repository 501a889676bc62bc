#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/z80_registers.hpp"

namespace plena::media {

inline constexpr std::size_t cpc_asic_state_size = 2296;

// An Amstrad CPC .sna snapshot ("MV - SNA", versions 1 to 3).
struct CpcSnapshot {
  chips::Z80Registers registers;
  std::uint8_t ga_pen = 0;
  std::array<std::uint8_t, 17> ga_palette{};
  std::uint8_t ga_config = 0;
  std::uint8_t ram_config = 0;
  std::uint8_t crtc_selected = 0;
  std::array<std::uint8_t, 18> crtc_registers{};
  std::uint8_t rom_select = 0;
  std::uint8_t ppi_a = 0;
  std::uint8_t ppi_b = 0;
  std::uint8_t ppi_c = 0;
  std::uint8_t ppi_control = 0x80;
  std::uint8_t psg_selected = 0;
  std::array<std::uint8_t, 16> psg_registers{};
  // Whole 64 KB blocks: at least one, at most nine.
  std::vector<std::uint8_t> ram;
  // 0 not stated (version 1), 1 CPC 464, 2 CPC 664, 3 CPC 6128, 4 CPC 6128 Plus,
  // 5 CPC 464 Plus, 6 GX4000, 7 any other.
  std::uint8_t model = 0;
  std::optional<std::uint8_t> ga_line_counter;
  // The Plus ASIC state, exactly 2296 bytes.
  std::optional<std::vector<std::uint8_t>> asic_state;
};

std::expected<CpcSnapshot, std::string> read_cpc_sna(std::span<const std::uint8_t> file);

// The machine a snapshot was taken on, by the reader's model code; 128 KB of RAM lifts a
// 464 to a 6128, and more than that is no model's (empty). The family's core and the
// launcher's hint both name this one.
std::string_view cpc_snapshot_machine(const CpcSnapshot& snapshot);

// Expands a packed MEMn chunk (E5 n v runs, E5 00 a single E5) and appends exactly
// 65536 bytes to ram.
std::expected<void, std::string> expand_cpc_mem_chunk(std::span<const std::uint8_t> packed,
                                                      std::vector<std::uint8_t>& ram);

}  // namespace plena::media
