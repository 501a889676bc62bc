/*
 * Checks whether a snapshot suits this machine and then loads it. check_snapshot only reads, and
 * apply_snapshot calls it before touching anything, so a refused snapshot leaves the running
 * machine as it was. Applying starts from a fresh power-on and then lays RAM, paging, sound,
 * border, CPU, clock and disk interface state over it. Parts that the snapshot or the machine
 * lacks keep their power-on state.
 */
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "cores/spectrum/spectrum_models.hpp"

namespace plena::cores::spectrum {

namespace {

using SnapshotModel = media::SpectrumModel;

// Snapshot pages 5, 2 and 0 hold what a machine without paging sees at 0x4000, 0x8000
// and 0xC000.
constexpr std::array<std::uint8_t, 3> flat_pages{5, 2, 0};

}  // namespace

std::expected<void, std::string> SpectrumMachine::check_snapshot(const media::SpectrumSnapshot& snapshot) const {
  const SnapshotModel model = snapshot.model;
  const std::string_view name = media::spectrum_model(model).name;
  const bool scorpion_paging = paging_scheme == PagingScheme::scorpion;
  if (model == SnapshotModel::scorpion && !scorpion_paging) {
    return std::unexpected(fmt::format(msg::snapshot_needs_machine, name));
  }
  // A .sna only guesses the Pentagon from TR-DOS being paged; the Scorpion runs those too.
  if (model == SnapshotModel::pentagon && !pentagon && !(scorpion_paging && !snapshot.model_stated)) {
    return std::unexpected(fmt::format(msg::snapshot_needs_machine, name));
  }
  if (snapshot.beta && snapshot.beta->trdos_paged && !beta) {
    return std::unexpected(fmt::format(msg::snapshot_needs_beta, name));
  }
  switch (paging_scheme) {
    case PagingScheme::none:
      if (media::spectrum_model(model).class_128k) {
        return std::unexpected(fmt::format(msg::snapshot_needs_machine, name));
      }
      // The 48K's RAM fills three banks, at 0x4000, 0x8000 and 0xC000, so a machine with fewer
      // cannot hold it.
      if (model == SnapshotModel::zx48k && ram_banks < 3) {
        return std::unexpected(std::string(msg::snapshot_48k_on_16k));
      }
      break;
    case PagingScheme::spectrum128:
    case PagingScheme::scorpion:
      if (model == SnapshotModel::plus2a || model == SnapshotModel::plus3) {
        return std::unexpected(fmt::format(msg::snapshot_needs_plus2a, name));
      }
      break;
    // Takes 48K and 128K snapshots as well as its own; apply_snapshot chooses paging values to
    // suit them.
    case PagingScheme::plus3: break;
  }
  return {};
}

std::expected<void, std::string> SpectrumMachine::apply_snapshot(const media::SpectrumSnapshot& snapshot) {
  if (auto checked = check_snapshot(snapshot); !checked) {
    return checked;
  }
  const SnapshotModel model = snapshot.model;
  const bool scorpion_paging = paging_scheme == PagingScheme::scorpion;
  cartridge = false;
  // Must come before the copying below, which relies on power-on values wherever the snapshot has
  // nothing to give.
  power_on();
  // A snapshot whose RAM is shorter than the full set of banks has none of it copied, which keeps
  // the offsets below inside the buffer.
  if (snapshot.ram.size() >= media::snapshot_banks * media::snapshot_bank_size) {
    if (paging_scheme == PagingScheme::none) {
      // Bank 0 takes page 5, bank 1 page 2 and bank 2 page 0. A machine with a single bank takes
      // page 5 only.
      for (std::uint32_t bank = 0; bank < std::min<std::uint32_t>(ram_banks, 3); ++bank) {
        const std::uint8_t page = flat_pages[bank];
        std::copy_n(snapshot.ram.begin() + static_cast<std::ptrdiff_t>(page * media::snapshot_bank_size),
                    media::snapshot_bank_size, ram_bank(bank).begin());
      }
    } else {
      const std::uint32_t limit = std::min<std::uint32_t>(ram_banks, model == SnapshotModel::scorpion ? 16 : 8);
      for (std::uint32_t page = 0; page < limit; ++page) {
        // A page the snapshot does not carry keeps its power-on contents.
        if (snapshot.bank_present[page]) {
          std::copy_n(snapshot.ram.begin() + static_cast<std::ptrdiff_t>(page * media::snapshot_bank_size),
                      media::snapshot_bank_size, ram_bank(page).begin());
        }
      }
    }
  }
  if (paging_scheme != PagingScheme::none) {
    // For a snapshot without 128K paging, 0x30 selects the 48 BASIC ROM with bit 4 and locks the
    // paging port with bit 5.
    paging = media::spectrum_model(model).class_128k ? snapshot.port_7ffd : 0x30;
    if (paging_scheme == PagingScheme::plus3) {
      const bool plus2a_class = model == SnapshotModel::plus2a || model == SnapshotModel::plus3;
      // The +3 picks among four ROMs with two bits, the high one in port 0x1FFD. A 48K snapshot
      // has paging 0x30, so bit 4 is set and paging2 becomes 0x04: ROM 3, the 48 BASIC.
      paging2 = plus2a_class ? snapshot.port_1ffd : static_cast<std::uint8_t>((paging & 0x10) != 0 ? 0x04 : 0);
    } else if (scorpion_paging) {
      paging2 = model == SnapshotModel::scorpion ? snapshot.port_1ffd : 0;
    }
    apply_paging();
  }
  if (ay && snapshot.ay) {
    ay->load_registers(snapshot.ay->registers, snapshot.ay->selected, 0);
  }
  ula.write_port_fe(snapshot.border, 0);
  cpu.registers() = snapshot.registers;
  // The clock is held inside one frame: with a frame of 69888 T-states, a stored 70000 becomes
  // 69887. Without a stored value the frame starts at 0.
  cpu.tstates = snapshot.frame_tstates ? std::min<std::uint64_t>(*snapshot.frame_tstates, frame_length() - 1) : 0;
  if (beta && snapshot.beta) {
    if (const auto& registers = snapshot.beta->registers) {
      const std::array<std::uint8_t, 5> bytes{static_cast<std::uint8_t>(registers->seek_lower ? 1 : 0),
                                              registers->system, registers->track, registers->sector, registers->data};
      beta->restore(bytes, now());
    }
    beta->paged = snapshot.beta->trdos_paged;
    // Paging is applied again because the TR-DOS state has only now been set, and without a paging
    // scheme the earlier call was skipped.
    apply_paging();
  }
  if (fdc) {
    // Without disk details the motor follows bit 3 of paging2, so the 0x04 chosen for a 48K
    // snapshot leaves it off.
    fdc->set_motor(snapshot.disks ? snapshot.disks->motor_on : (paging2 & 0x08) != 0, now());
  }
  return {};
}

}  // namespace plena::cores::spectrum
