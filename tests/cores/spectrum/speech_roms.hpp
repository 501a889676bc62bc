#pragma once
// Hand-made uSpeech ROMs: the real speech ROM and interface ROM are not in the test data.
#include <array>
#include <cstdint>
#include <vector>

namespace plena::cores::spectrum::test {

// Writes a speech ROM as the SP0256 reads it: a bit stream, each value least significant
// bit first, starting at the byte of an allophone's entry.
struct SpeechRomBuilder {
  std::vector<std::uint8_t> rom = std::vector<std::uint8_t>(2048, 0);
  std::uint32_t bit = 0;

  void at_allophone(std::uint8_t allophone) { bit = allophone * 16u; }
  void put(std::uint32_t value, unsigned width) {
    for (unsigned i = 0; i < width; ++i, ++bit) {
      if ((value >> i) & 1) rom[(bit >> 3) & 0x7FF] |= static_cast<std::uint8_t>(1u << (bit & 7));
    }
  }
  void instruction(std::uint8_t opcode, std::uint8_t immediate) {
    put(immediate, 4);
    put(opcode, 4);
  }
};

// Pulse amplitude of the voiced allophone: r0 = 0xFC gives 28 << 7, four times that out.
inline constexpr std::int16_t voiced_peak = 28 * 128 * 4;

// Allophone 1: `repeat` pitch periods of `period` samples at full amplitude with an open
// filter, then a pause of two periods, then a return. With `empty_load`, a parameter load
// with repeat count 0 comes first and must load nothing.
inline std::vector<std::uint8_t> voiced_speech_rom(std::uint8_t repeat = 5, std::uint8_t period = 50,
                                                   bool empty_load = false) {
  SpeechRomBuilder b;
  b.at_allophone(1);
  if (empty_load) b.instruction(7, 0);
  b.instruction(7, repeat);  // opcode 7, format 0: 6 bits into r0 (shifted 2), 8 into r1
  b.put(0x3F, 6);
  b.put(period, 8);
  b.instruction(15, 2);  // pause
  b.instruction(0, 0);   // return
  return b.rom;
}

// An interface ROM whose interrupt entry jumps straight back to 0x0038, so that the fetch
// there pages the Spectrum's ROM in again and the machine runs on as without the uSpeech.
inline std::vector<std::uint8_t> passing_interface_rom() {
  std::vector<std::uint8_t> rom(2048, 0xFF);
  rom[0x38] = 0xC3;  // JP 0x0038
  rom[0x39] = 0x38;
  rom[0x3A] = 0x00;
  return rom;
}

}  // namespace plena::cores::spectrum::test
