#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plena::media {

// The machines of the Spectrum family, numbered as the snapshot readers hand them over.
enum class SpectrumModel : std::uint8_t {
  zx16k = 0,
  zx48k = 1,
  zx128k = 2,
  plus2 = 3,
  plus2a = 4,
  plus3 = 5,
  pentagon = 6,
  scorpion = 7,
};

// The frame of a ULA. The family core's ULA timings are built on these, and the snapshot
// readers place a saved T-state count within the same frame.
struct SpectrumFrame {
  std::uint32_t tstates_per_line;
  std::uint32_t lines;

  constexpr std::uint32_t length() const { return tstates_per_line * lines; }
};

inline constexpr SpectrumFrame frame_48k{224, 312};   // also the Scorpion's
inline constexpr SpectrumFrame frame_128k{228, 311};  // also the +2's, +2A's and +3's
inline constexpr SpectrumFrame frame_pentagon{224, 320};

// A model's machine id, its name in messages, whether it pages its memory as the 128K
// does (port 0x7FFD) and has the second paging port (0x1FFD), and its frame.
struct SpectrumModelInfo {
  std::string_view machine;
  std::string_view name;
  bool class_128k;
  bool port_1ffd;
  SpectrumFrame frame;
};

inline constexpr std::array<SpectrumModelInfo, 8> spectrum_models{{
    {"zx-spectrum-16k", "ZX Spectrum 16K", false, false, frame_48k},
    {"zx-spectrum-48k", "ZX Spectrum 48K", false, false, frame_48k},
    {"zx-spectrum-128k", "ZX Spectrum 128K", true, false, frame_128k},
    {"zx-spectrum-plus2", "ZX Spectrum +2", true, false, frame_128k},
    {"zx-spectrum-plus2a", "ZX Spectrum +2A", true, true, frame_128k},
    {"zx-spectrum-plus3", "ZX Spectrum +3", true, true, frame_128k},
    {"pentagon-128k", "Pentagon 128K", true, false, frame_pentagon},
    {"scorpion-zs256", "Scorpion ZS-256", true, true, frame_48k},
}};

// A number outside the family, which no reader hands over, reads as a plain 48K.
inline constexpr SpectrumModelInfo unknown_spectrum_model{"zx-spectrum-48k", "ZX Spectrum", false, false, frame_48k};

constexpr const SpectrumModelInfo& spectrum_model(SpectrumModel model) noexcept {
  const auto index = static_cast<std::size_t>(model);
  return index < spectrum_models.size() ? spectrum_models[index] : unknown_spectrum_model;
}

}  // namespace plena::media
