#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cores/zx81_ace/ace_machine.hpp"
#include "zx81_test_machine.hpp"

namespace plena::cores::zx81_ace::test {

inline AceConfig ace_config(std::uint64_t pack_size = 0) {
  AceConfig config;
  config.pack_size = pack_size;
  config.keyboard_layout = find_keyboard_layout("jupiter-ace");
  return config;
}

inline std::unique_ptr<AceMachine> ace_with_rom(const std::vector<std::uint8_t>& rom, std::uint64_t pack_size = 0) {
  auto machine = std::make_unique<AceMachine>(ace_config(pack_size));
  std::copy_n(rom.begin(), std::min<std::size_t>(rom.size(), machine->rom.size()), machine->rom.begin());
  return machine;
}

// The four routine signatures the Ace's traps look for, after the given code at 0.
inline std::string ace_rom_source(const std::string& code) {
  return "        org 0\n" + code + R"(
        org 0x059B
        db 0xCB, 0x6E, 0x28, 0xFC
        org 0x1820
        push iy
        push hl
        pop iy
        ld hl, 0x1892
        org 0x1892
        pop iy
        ex af, af'
        ret
        org 0x18A7
        di
        push iy
        push hl
        pop iy
        ld hl, 0x1892
)";
}

// Saves five bytes from 0x3C80 twice, the first time with a header's first byte (0).
inline constexpr const char* save_twice = R"(
        di
        ld sp, 0x4000
        ld iy, 0x1234
        ld hl, 0x3C80
        ld de, 5
        ld c, 0
        call 0x1820
        ld hl, 0x3C80
        ld de, 5
        ld c, 0xFF
        call 0x1820
done:   jr done
)";

}  // namespace plena::cores::zx81_ace::test
