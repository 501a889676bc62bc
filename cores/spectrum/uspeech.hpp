#pragma once
#include <array>
#include <cstdint>

namespace plena::cores::spectrum {

// What the bus sees of the Currah uSpeech: its ROM paging flag, its ready flag and its
// 2 KB ROM. The speech unit behind it is not emulated yet, so it is always ready.
struct Uspeech {
  bool paged = false;
  bool ready = true;
  std::array<std::uint8_t, 2048> rom{};

  void run_to(std::uint64_t) {}
};

}  // namespace plena::cores::spectrum
