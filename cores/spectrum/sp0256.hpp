#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::spectrum {

// The SP0256 allophone speech chip: a microsequencer that walks its 2 KB speech ROM as a
// bit stream, a parameter decoder, and a six-stage LPC filter excited by pitch pulses or
// noise. It makes one sample per call; the owner calls it once every 312 chip clocks.
class Sp0256 {
 public:
  explicit Sp0256(std::span<const std::uint8_t> speech_rom);

  void reset();
  std::int16_t next_sample();
  // Runs instructions until one loads parameters; nothing while a period is still running.
  void microsequence();
  // One output sample into `out`; false when the parameter frame ran out instead.
  bool step(std::int16_t& out);
  // The allophone register: taken only while the chip asks for one.
  void latch(std::uint8_t value);
  bool busy() const noexcept { return !lrq; }

  // Block "sp0256" version 1.
  void save_state(sdk::StateWriter& writer) const;
  void load_state(sdk::StateReader& reader);
  // Bounds what a state may carry before the chip runs on it.
  void after_load();

  std::array<std::uint8_t, 2048> rom{};
  std::int32_t rpt = -1;
  std::int32_t cnt = 0;
  std::uint32_t per = 0;
  std::uint32_t rng = 1;
  std::int32_t amp = 0;
  bool interp = false;
  std::array<std::int16_t, 6> f{};
  std::array<std::int16_t, 6> b{};
  std::array<std::int16_t, 6> z0{};
  std::array<std::int16_t, 6> z1{};
  std::array<std::uint8_t, 16> r{};
  bool silent = true;
  bool lrq = true;
  std::uint32_t ald = 0;
  std::uint32_t pc = 0;
  std::uint32_t stack = 0;
  bool halted = true;
  std::uint32_t mode = 0;
  std::uint32_t page = 0x8000;

 private:
  template <class Io, class Self>
  static void walk(Io& io, Self& self);
  std::uint8_t rom_byte(std::uint32_t address) const;
  std::uint32_t fetch(std::uint32_t address, unsigned bits) const;
  void do_return();
  void load_parameters(std::uint32_t opcode, std::uint32_t repeat);
  void decode();
};

// The filter's coefficient magnitude for a 7-bit code, and the signed coefficient of a
// register byte.
std::uint16_t sp0256_q(unsigned index);
std::int16_t sp0256_coef(std::uint8_t value);

// The decoder's tables: the control words of each parameter load, and per opcode and
// format the first and last word to apply (-1 where the opcode loads nothing).
extern const std::array<std::int16_t, 128> param_format_index;
extern const std::array<std::uint16_t, 191> param_format_words;

}  // namespace plena::cores::spectrum
