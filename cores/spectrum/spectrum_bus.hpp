#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "cores/spectrum/uspeech.hpp"
#include "cpu/z80_bus.hpp"

namespace plena::cores::spectrum {

class SpectrumMachine;

// The bus the Spectrum's Z80 runs on. Reads go straight through the page table; writes
// and port cycles go to the machine. Contention comes from a per-frame table of delays,
// so an access to a contended slot costs one lookup.
struct SpectrumBus {
  using Read = chips::Z80BusRead;

  SpectrumMachine* machine = nullptr;
  std::array<std::uint8_t*, 4> page{};
  std::array<bool, 4> contended{};
  bool slot0_writable = false;
  bool contend_io = false;
  // The ULA's delay at each T-state of the frame; 0 past its end.
  const std::uint8_t* delays = nullptr;
  std::uint64_t delay_count = 0;
  Uspeech* uspeech = nullptr;
  // Reads below this address leave the plain page lookup: the uSpeech overlay over the ROM.
  // One compare is all other reads pay; set_slow_reads keeps it in step with the fields it
  // stands for.
  std::uint16_t fetch_slow_below = 0;

  void set_slow_reads() { fetch_slow_below = uspeech != nullptr && !slot0_writable ? 0x4000 : 0; }

  std::uint32_t delay_at(std::uint64_t t) const { return t < delay_count ? delays[t] : 0; }
  std::uint32_t delay(std::uint16_t address, std::uint64_t t) const {
    return contended[address >> 14] ? delay_at(t) : 0;
  }

  std::uint8_t read_byte(std::uint16_t address, std::uint64_t t) {
    if (address >= fetch_slow_below) [[likely]] {
      return page[address >> 14][address & 0x3FFF];
    }
    return read_overlay(address, t);
  }

  Read fetch_opcode(std::uint16_t address, std::uint16_t, std::uint64_t t) {
    const std::uint32_t wait = delay(address, t);
    return {read_byte(address, t + wait), wait};
  }
  // Inlined into every instruction of both step loops: one call left in a loop costs more
  // than the read.
  [[gnu::always_inline]] Read read_memory(std::uint16_t address, std::uint64_t t) {
    const std::uint32_t wait = delay(address, t);
    return {read_byte(address, t + wait), wait};
  }
  std::uint32_t write_memory(std::uint16_t address, std::uint8_t value, std::uint64_t t);
  Read read_port(std::uint16_t port, std::uint64_t t);
  std::uint32_t write_port(std::uint16_t port, std::uint8_t value, std::uint64_t t);
  std::uint32_t internal_cycles(std::uint16_t address, std::uint32_t count, std::uint64_t t) const {
    if (!contend_io || !contended[address >> 14]) {
      return 0;
    }
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint32_t wait = delay_at(t);
      total += wait;
      t += wait + 1;
    }
    return total;
  }
  // The acknowledge's seventh T-state puts IR on the bus without a memory request.
  Read acknowledge_interrupt(std::uint16_t ir, std::uint64_t t) const { return {0xFF, internal_cycles(ir, 1, t + 6)}; }
  std::uint32_t acknowledge_nmi(std::uint16_t pc, std::uint16_t, std::uint64_t t) const { return delay(pc, t); }
  std::uint32_t halt_cycle(std::uint16_t pc, std::uint16_t, std::uint64_t t) const { return delay(pc, t); }

 private:
  std::uint8_t read_overlay(std::uint16_t address, std::uint64_t t) {
    if (address == 0x0038) {
      uspeech->paged = !uspeech->paged;
    }
    if (!uspeech->paged) {
      return page[0][address];
    }
    switch (address & 0x3000) {
      case 0x1000: return uspeech->read_busy(t);
      case 0x0000: return uspeech->rom[address & 0x07FF];
      default: return 0xFF;
    }
  }
};

// The bus while typed keys wait. The ROM's LAST_K is where the frame interrupt leaves the
// last key it decoded: a program reading it is a program reading the keyboard. FLAGS holds
// the interrupt's word that a new key waits there (bit 5): a program testing it waits on
// the interrupt's own handshake.
struct SpectrumWatchingBus : SpectrumBus {
  static constexpr std::uint16_t last_key = 0x5C08;
  static constexpr std::uint16_t flags = 0x5C3B;

  Read read_memory(std::uint16_t address, std::uint64_t t) {
    if (address == last_key) [[unlikely]] {
      note_last_key_read();
    } else if (address == flags) [[unlikely]] {
      note_key_flag_read();
    }
    return SpectrumBus::read_memory(address, t);
  }

 private:
  [[gnu::cold]] void note_last_key_read();
  [[gnu::cold]] void note_key_flag_read();
};

static_assert(chips::Z80Bus<SpectrumBus>);
static_assert(chips::Z80Bus<SpectrumWatchingBus>);

}  // namespace plena::cores::spectrum
