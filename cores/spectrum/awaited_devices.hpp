#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "devices/typed_text.hpp"

// Small stand-ins for shared devices that are not in the tree yet, with the interfaces
// the core is written against. Each goes as soon as the shared one arrives.

namespace plena::cores::spectrum::awaited {

// The Sinclair tape table's extensions.
inline bool known_sinclair_tape_extension(std::string_view extension) {
  constexpr std::array<std::string_view, 6> known{"tap", "tzx", "cdt", "p", "81", "p81"};
  for (std::string_view row : known) {
    if (row == extension) {
      return true;
    }
  }
  return false;
}

// Boot texts typed keyword by keyword; until the Spectrum typist arrives nothing is typed.
inline std::expected<std::vector<KeyPress>, std::string> parse_spectrum_boot_keys(std::string_view) {
  return std::vector<KeyPress>{};
}

}  // namespace plena::cores::spectrum::awaited

namespace plena::cores::spectrum::awaited {

// One tape block; only data blocks exist here.
struct DataBlock {
  std::uint16_t pilot_pulse = 0;
  std::uint16_t pilot_count = 0;
  std::uint16_t sync1 = 0;
  std::uint16_t sync2 = 0;
  std::uint16_t zero_pulse = 0;
  std::uint16_t one_pulse = 0;
  std::uint8_t used_bits = 8;
  std::uint16_t pause_ms = 0;
  std::vector<std::uint8_t> data;
  bool rom_timing = false;
};

using TapeBlock = std::variant<DataBlock>;

// The tape deck: block list and play state. This one plays no pulses: a playing tape
// never reaches its next edge.
struct TapePlayer {
  explicit TapePlayer(std::uint32_t clock) : cpu_clock(clock) {}

  std::vector<TapeBlock> blocks;
  bool inserted = false;
  bool playing = false;
  std::uint8_t level = 0;
  std::uint64_t block = 0;
  std::uint8_t phase = 0;
  bool new_block = false;
  std::uint64_t next_edge = 0;
  std::uint8_t edge_kind = 3;
  std::uint64_t last_change = 0;
  std::uint64_t edge_counter = 0;
  std::uint8_t pulse_category = 0;
  bool pause_resume = false;
  std::uint64_t pause_remaining = 0;
  std::uint32_t cpu_clock;
  bool halt_at_data_block = false;

  void advance() {
    next_edge = UINT64_MAX;
    edge_kind = 3;
  }
  void append_block(const TapeBlock& added) { blocks.push_back(added); }
  void finish_block(bool) {
    ++block;
    phase = 0;
    new_block = true;
  }
  void play(std::uint64_t t) {
    if (playing || block >= blocks.size()) {
      return;
    }
    playing = true;
    next_edge = t;
    edge_kind = 3;
  }
  void set_blocks(std::vector<TapeBlock> list) {
    blocks = std::move(list);
    inserted = true;
    playing = false;
    level = 0;
    block = 0;
    phase = 0;
    edge_counter = 0;
    next_edge = 0;
    last_change = 0;
    pause_resume = false;
  }
};

// Loader matchers over the code window around a port read; none is recognised yet.
inline bool is_loader_loop(std::span<const std::uint8_t, 56>, std::uint16_t) { return false; }
inline std::uint16_t is_edge_loop(std::span<const std::uint8_t, 56>, std::uint16_t) { return 0; }
inline bool is_ear_test(std::span<const std::uint8_t, 56>) { return false; }

}  // namespace plena::cores::spectrum::awaited
