// Not a check: with PLENUMBRA_AY_WAV set to a folder, writes .wav files of a tone and of
// envelope shapes for a person to listen to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devices/ay_sound.hpp"
#include "sdk/bytes.hpp"

namespace plena {
namespace {

constexpr std::uint32_t kClock = 3'546'900;
constexpr std::uint64_t kFrame = 70'908;
constexpr std::uint32_t kRate = 44'100;

void write_wav(const std::filesystem::path& path, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> out{'R', 'I', 'F', 'F'};
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  sdk::append_u32_le(out, 36 + data_size);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  sdk::append_u32_le(out, 16);
  sdk::append_u16_le(out, 1);  // PCM
  sdk::append_u16_le(out, 1);  // mono
  sdk::append_u32_le(out, kRate);
  sdk::append_u32_le(out, kRate * 2);
  sdk::append_u16_le(out, 2);
  sdk::append_u16_le(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  sdk::append_u32_le(out, data_size);
  for (const std::int16_t s : samples) sdk::append_u16_le(out, static_cast<std::uint16_t>(s));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

// Two seconds of the chip after the given register writes.
std::vector<std::int16_t> play(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& writes) {
  AySound ay(AyConfig{1, kClock, 16, kRate, kFrame, 18000, 0});
  for (const auto& [r, value] : writes) {
    ay.select(r);
    ay.write_register(value, 0);
  }
  std::vector<std::int16_t> all;
  for (int frame = 0; frame < 100; ++frame) {
    ay.end_frame(kFrame);
    const auto samples = ay.left().finished();
    all.insert(all.end(), samples.begin(), samples.end());
  }
  return all;
}

TEST(AySoundListen, WritesToneAndEnvelopes) {
  const char* folder = std::getenv("PLENUMBRA_AY_WAV");
  if (folder == nullptr || *folder == '\0') {
    GTEST_SKIP() << "PLENUMBRA_AY_WAV names no folder";
  }
  const std::filesystem::path dir(folder);
  std::filesystem::create_directories(dir);
  // Period 252 flips every 252 steps of 16 cycles: 3,546,900 / (16 × 504), about 440 Hz.
  write_wav(dir / "ay-tone-440.wav", play({{0, 252}, {1, 0}, {7, 0x3E}, {8, 12}}));
  for (const std::uint8_t shape : {8, 10, 14}) {
    // Envelope period 16 with tones and noise off: the envelope itself is the wave.
    write_wav(dir / ("ay-envelope-" + std::to_string(shape) + ".wav"),
              play({{7, 0x3F}, {8, 0x10}, {11, 16}, {12, 0}, {13, shape}}));
  }
  SUCCEED();
}

}  // namespace
}  // namespace plena
