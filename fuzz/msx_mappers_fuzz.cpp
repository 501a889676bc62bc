#include <cstddef>
#include <cstdint>
#include <vector>

#include "cores/msx/cartridge_slot.hpp"

namespace {

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::uint32_t dword() { return static_cast<std::uint32_t>(word() | std::uint32_t{word()} << 16); }
};

}  // namespace

// A cartridge of the chosen kind and size takes reads, bank writes, port and 0x0000 writes
// and SCC accesses, then loads random registers; nothing may reach outside the image or
// the save RAM.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using plena::cores::msx::CartridgeSlot;
  Input in{data, size};
  const std::uint8_t kind = in.byte() % 23;
  const std::size_t banks = 1 + in.byte() % 64;  // 8 KB banks, up to 512 KB
  const std::size_t tail = in.byte() % 8;        // a short last bank, padded by the check
  std::vector<std::uint8_t> image(banks * 0x2000 - tail * 0x400, 0x5A);
  const plena::media::MsxRomIdentity identity{kind, static_cast<std::uint16_t>((in.byte() % 3) * 0x4000),
                                              (in.byte() & 1) != 0, false};
  auto checked = plena::media::check_msx_rom(std::move(image), identity);
  if (!checked) {
    return 0;
  }
  CartridgeSlot slot;
  slot.install(std::move(*checked));
  std::uint64_t t = 0;
  volatile std::uint32_t sink = 0;
  while (in.more()) {
    const std::uint8_t op = in.byte();
    const std::uint16_t address = in.word();
    const std::uint8_t value = in.byte();
    t += op;
    switch (op % 6) {
      case 0: sink = sink + slot.read(address); break;
      case 1:
        if (slot.scc_window(address)) {
          slot.scc.catch_up(
              t, [&](std::uint64_t, std::int32_t level) { sink = sink + static_cast<std::uint32_t>(level); });
          slot.scc.write(static_cast<std::uint8_t>(address), value, t);
        } else {
          slot.write_bank(address, value);
        }
        break;
      case 2: slot.offer_port(static_cast<std::uint8_t>(address), value); break;
      case 3: slot.offer_zero_write(value); break;
      case 4: sink = sink + slot.scc.read(static_cast<std::uint8_t>(address)); break;
      case 5: {
        // A state load: registers straight from the input, then the clean-up.
        for (auto& bank : slot.bank) bank = in.word();
        for (auto& base : slot.sram_base) base = (in.byte() & 1) != 0 ? CartridgeSlot::no_sram : in.dword();
        slot.sram_write = in.byte();
        slot.sram_write_base = in.dword();
        slot.after_load();
        break;
      }
    }
  }
  for (std::uint32_t a = 0; a < 0x10000; a += 0x1FF) sink = sink + slot.read(static_cast<std::uint16_t>(a));
  return 0;
}
