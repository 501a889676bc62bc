#pragma once
#include <cstdint>
#include <span>

// Recognisers of the ZX Spectrum's tape-loader loops from the code around the program
// counter. The window is 56 bytes: w[k] is the byte at (PC - 40 + k) mod 65536, PC being
// the address after the IN that reads port 0xFE. A test that needs a byte past the end of
// the span fails.
namespace plena {

// Low byte: loop kind (0 none, 1 to 5); high byte: the mask of the port bit the loop tests
// (0x20 after a rotate, 0x40 for the EAR bit as read, 0 when it tests another way).
using LoaderLoop = std::uint16_t;

inline constexpr std::size_t loader_window_size = 56;

constexpr std::uint8_t loop_kind(LoaderLoop loop) { return static_cast<std::uint8_t>(loop & 0xFF); }
constexpr std::uint8_t loop_mask(LoaderLoop loop) { return static_cast<std::uint8_t>(loop >> 8); }

LoaderLoop is_edge_loop(std::span<const std::uint8_t> window, std::uint16_t pc);
bool is_loader_loop(std::span<const std::uint8_t> window, std::uint16_t pc);
// Whether the code right after the IN tests the EAR bit.
bool is_ear_test(std::span<const std::uint8_t> window);

// The EXX-style loader, which is recognised but not accelerated.
bool is_exx_loader(std::span<const std::uint8_t> window, std::uint16_t pc);
// The sampling loops whose first byte is at PC + start (start -6 or -8); pc places the
// target of the one loop that ends with an absolute jump.
LoaderLoop match_sample_loop(std::span<const std::uint8_t> window, std::int32_t start, std::uint16_t pc);

}  // namespace plena
