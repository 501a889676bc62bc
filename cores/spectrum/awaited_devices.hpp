#pragma once
#include <algorithm>
#include <array>
#include <span>
#include <cstdint>
#include <vector>

// Small stand-ins for shared devices that are not in the tree yet, with the interfaces
// the core is written against. Each goes as soon as the shared one arrives.
namespace plena::cores::spectrum::awaited {

// A box filter from a level that changes at machine cycles to samples at the output rate.
class LevelSampler {
 public:
  LevelSampler(std::uint32_t clock, std::uint32_t rate, std::uint64_t frame_cycles)
      : clock_(std::max<std::uint32_t>(clock, 1)), rate_(std::max<std::uint32_t>(rate, 1)) {
    const std::uint64_t room = frame_cycles * rate_ / clock_ + 2;
    filling_.reserve(room);
    finished_.reserve(room);
  }

  void set_level(std::uint64_t t, std::int16_t level) {
    if (level == level_) {
      return;
    }
    if (t > last_t_) {
      integrate(t - last_t_);
      last_t_ = t;
    }
    level_ = level;
  }

  void end_frame(std::uint64_t frame_end) {
    if (last_t_ > frame_end) {
      last_t_ -= frame_end;
    } else {
      integrate(frame_end - last_t_);
      last_t_ = 0;
    }
    filling_.swap(finished_);
    filling_.clear();
  }

  void reset() {
    level_ = 0;
    last_t_ = 0;
    position_ = 0;
    accumulator_ = 0;
    filling_.clear();
  }

  std::int16_t level() const { return level_; }
  const std::vector<std::int16_t>& finished() const { return finished_; }

 private:
  void integrate(std::uint64_t cycles) {
    std::uint64_t units = cycles * rate_;
    while (units > 0) {
      const std::uint64_t take = std::min<std::uint64_t>(clock_ - position_, units);
      accumulator_ += static_cast<std::int64_t>(take) * level_;
      position_ += take;
      units -= take;
      if (position_ == clock_) {
        if (filling_.size() < filling_.capacity()) {
          filling_.push_back(static_cast<std::int16_t>(accumulator_ / static_cast<std::int64_t>(clock_)));
        }
        position_ = 0;
        accumulator_ = 0;
      }
    }
  }

  std::uint32_t clock_;
  std::uint32_t rate_;
  std::int16_t level_ = 0;
  std::uint64_t last_t_ = 0;
  std::uint64_t position_ = 0;
  std::int64_t accumulator_ = 0;
  std::vector<std::int16_t> filling_;
  std::vector<std::int16_t> finished_;
};

}  // namespace plena::cores::spectrum::awaited

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "devices/typed_text.hpp"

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

#include <variant>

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

// The AY-3-8912's register file; its sound is not generated yet.
class AySound {
 public:
  explicit AySound(std::uint8_t stereo_mode) : stereo_(stereo_mode) {}

  void select(std::uint8_t r) { selected_ = r; }
  std::uint8_t selected() const { return selected_; }
  void write_register(std::uint8_t value, std::uint64_t) {
    constexpr std::array<std::uint8_t, 16> masks{0xFF, 0x0F, 0xFF, 0x0F, 0xFF, 0x0F, 0x1F, 0xFF,
                                                 0x1F, 0x1F, 0x1F, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF};
    registers_[selected_ & 15] = value & masks[selected_ & 15];
  }
  std::uint8_t read_register() const {
    const unsigned r = selected_ & 15;
    if (r == 14) {
      return (registers_[7] & 0x40) != 0 ? static_cast<std::uint8_t>(port_a_input_ & registers_[14]) : port_a_input_;
    }
    if (r == 15) {
      return (registers_[7] & 0x80) != 0 ? registers_[15] : 0xFF;
    }
    return registers_[r];
  }
  void reset(std::uint64_t) {
    registers_.fill(0);
    selected_ = 0;
  }
  void end_frame(std::uint64_t) {}
  void set_port_a_input(std::uint8_t value) { port_a_input_ = value; }
  std::uint8_t stereo() const { return stereo_; }
  // Adds the chip's samples to the source; with no generator the source passes as it is.
  void mix_into(std::span<const std::int16_t> source, std::vector<std::int16_t>& out) const {
    out.clear();
    for (std::int16_t sample : source) {
      if (out.size() + 2 > out.capacity()) {
        break;
      }
      out.push_back(sample);
      if (stereo_ != 0) {
        out.push_back(sample);
      }
    }
  }

 private:
  std::array<std::uint8_t, 16> registers_{};
  std::uint8_t selected_ = 0;
  std::uint8_t port_a_input_ = 0xFF;
  std::uint8_t stereo_ = 0;
};

// Loader matchers over the code window around a port read; none is recognised yet.
inline bool is_loader_loop(std::span<const std::uint8_t, 56>, std::uint16_t) { return false; }
inline std::uint16_t is_edge_loop(std::span<const std::uint8_t, 56>, std::uint16_t) { return 0; }
inline bool is_ear_test(std::span<const std::uint8_t, 56>) { return false; }

}  // namespace plena::cores::spectrum::awaited
