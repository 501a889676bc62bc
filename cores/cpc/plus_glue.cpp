/*
 * Interrupt requests gather in two places, gate_array.interrupt_pending for the raster and
 * asic.dma_int_pending for the three sound channels. CpcMachine::run raises the CPU's line for
 * either, and acknowledge_interrupt then answers for one source at a time, raster first.
 */
#include "cores/cpc/cpc_machine.hpp"

// Where the Plus ASIC reaches into the rest of the machine: its register writes, the DMA
// that feeds the AY at each HSYNC, and the vector byte of an interrupt acknowledge.
namespace plena::cores::cpc {

void CpcMachine::write_asic(std::uint16_t offset, std::uint8_t value) {
  const int changed = asic.write(offset, value);
  if (changed == 1) {
    const std::uint8_t pri = asic.reg(asic_reg::pri);
    // A raster line other than 0 replaces the Gate Array's counter interrupt; 0 brings it back.
    gate_array.counter_interrupts_enabled = pri == 0;
    if (scan_line() == pri && (pri != 0 || crtc.hsync)) {
      gate_array.interrupt_pending = crtc.hsync;
    } else if (scan_line() != pri && pri != 0) {
      gate_array.interrupt_pending = false;
    }
  } else if (changed == 2) {
    crtc.vscroll = (asic.reg(asic_reg::sscr) >> 4) & 7;
  }
}

void CpcMachine::run_dma() {
  for (unsigned c = 0; c < 3; ++c) {
    if ((asic.page[asic_reg::dcsr] & (1u << c)) == 0) continue;
    Asic::DmaChannel& channel = asic.dma[c];
    // A pause of N with prescaler P lasts N * (P + 1) calls once prescale_count stands at P. With
    // N = 2 and P = 1 the next instruction is fetched on the fourth call, the same one that brings
    // pause_count to 0.
    if (channel.pause_count != 0) {
      if (channel.prescale_count != 0) {
        --channel.prescale_count;
        continue;
      }
      channel.prescale_count = asic.page[asic_reg::dma + 4 * c + 2];
      if (--channel.pause_count != 0) continue;
    }
    const unsigned address_at = asic_reg::dma + 4 * c;
    const std::uint16_t address = static_cast<std::uint16_t>(asic.page[address_at] | asic.page[address_at + 1] << 8);
    const std::uint16_t aligned = address & 0xFFFE;
    const std::uint16_t word = static_cast<std::uint16_t>(memory[aligned] | memory[aligned + 1u] << 8);
    std::uint16_t next = static_cast<std::uint16_t>(aligned + 2);
    // A top nibble of 0 loads a sound register: 0x0738 puts 0x38 in register 7.
    if (word < 0x1000) {
      const std::uint8_t reg = (word >> 8) & 0x0F;
      if (reg != 15 || (ay.psg().registers[7] & 0x80) != 0) {
        // The program's own register selection is put back afterwards, or its next data write
        // would land in the wrong register.
        const std::uint8_t selected = ay.selected();
        ay.select(reg);
        ay.write_register(static_cast<std::uint8_t>(word), frame_time(next_video_time));
        ay.select(selected);
      }
    } else {
      // The bits combine: 0x3005 sets both a pause and a repeat count of 5.
      if ((word & 0x1000) != 0) channel.pause_count = word & 0x0FFF;
      if ((word & 0x2000) != 0) {
        channel.repeat_count = word & 0x0FFF;
        // The loop returns to the instruction after the repeat, so a count of 2 plays the body
        // three times.
        channel.loop_address = next;
      }
      if ((word & 0x4000) != 0) {
        if ((word & 0x0001) != 0 && channel.repeat_count != 0) {
          --channel.repeat_count;
          next = channel.loop_address;
        }
        if ((word & 0x0010) != 0) {
          asic.dma_int_pending |= static_cast<std::uint8_t>(0x40 >> c);
          asic.page[asic_reg::dcsr] |= static_cast<std::uint8_t>(0x40 >> c);
        }
        if ((word & 0x0020) != 0) asic.page[asic_reg::dcsr] &= static_cast<std::uint8_t>(~(1u << c));
      }
    }
    // Stored even when the channel has just stopped, so that enabling it again goes on from the
    // next instruction.
    asic.page[address_at] = static_cast<std::uint8_t>(next);
    asic.page[address_at + 1] = static_cast<std::uint8_t>(next >> 8);
  }
}

std::uint8_t CpcMachine::acknowledge_interrupt() {
  if (!has_asic) {
    gate_array.interrupt_pending = false;
    // Drops bit 5 only: a count of 40 becomes 8.
    gate_array.line_counter &= 0x1F;
    return 0xFF;
  }
  const std::uint8_t ivr = asic.reg(asic_reg::ivr);
  if (gate_array.interrupt_pending) {
    gate_array.interrupt_pending = false;
    gate_array.line_counter &= 0x1F;
    asic.page[asic_reg::dcsr] |= 0x80;
    // The raster source's code, from the first acknowledge on.
    asic.last_int_source = 6;
    // The top five bits come from the vector register and the low three name the source: 0x51
    // gives 0x56.
    return static_cast<std::uint8_t>((ivr & 0xF8) | 6);
  }
  // Channel 2 is served first, then 1, then 0.
  static constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 3> order{{{0x10, 0}, {0x20, 2}, {0x40, 4}}};
  for (const auto& [bit, low] : order) {
    if ((asic.dma_int_pending & bit) == 0) continue;
    asic.page[asic_reg::dcsr] = static_cast<std::uint8_t>((asic.page[asic_reg::dcsr] & 0x7F) | bit);
    // With bit 0 of the vector register set, the request outlives the acknowledge and keeps the
    // CPU's line raised.
    if ((ivr & 1) == 0) asic.dma_int_pending &= static_cast<std::uint8_t>(~bit);
    return static_cast<std::uint8_t>((ivr & 0xF8) | low);
  }
  return 0xFF;
}

}  // namespace plena::cores::cpc
