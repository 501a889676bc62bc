#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/z80_registers.hpp"
#include "media/format_error.hpp"
#include "media/spectrum_model.hpp"

namespace plena::media {

struct SnapshotAy {
  std::array<std::uint8_t, 16> registers{};
  // The register last selected, 0 to 15.
  std::uint8_t selected = 0;
};

struct SnapshotDisk {
  std::uint8_t drive = 0;
  // Inserted the other way up: the family turns the disk over after inserting it.
  bool flipped = false;
  // Set for a disk the snapshot only names; nothing here opens a file by it.
  std::string file_name;
  // The disk file's bytes for an embedded disk.
  std::vector<std::uint8_t> image;
};

struct SnapshotDiskState {
  std::uint8_t drives = 1;
  bool motor_on = false;
  std::vector<SnapshotDisk> disks;
};

struct SnapshotBetaRegisters {
  bool seek_lower = false;
  std::uint8_t system = 0;
  std::uint8_t track = 0;
  std::uint8_t sector = 0;
  std::uint8_t data = 0;
};

struct SnapshotBeta {
  bool trdos_paged = false;
  std::optional<SnapshotBetaRegisters> registers;
};

inline constexpr std::size_t snapshot_bank_size = 16384;
inline constexpr std::size_t snapshot_banks = 16;

// What the Spectrum snapshot readers hand to the family core.
struct SpectrumSnapshot {
  chips::Z80Registers registers;
  SpectrumModel model = SpectrumModel::zx48k;
  // The file names the machine; false when the model was inferred from the file's length.
  bool model_stated = true;
  // Sixteen 16 KB banks, bank b at b × 16384; banks the file does not supply are zero.
  std::vector<std::uint8_t> ram = std::vector<std::uint8_t>(snapshot_banks * snapshot_bank_size);
  std::array<bool, snapshot_banks> bank_present{};
  std::uint8_t border = 0;
  std::uint8_t port_7ffd = 0;
  std::uint8_t port_1ffd = 0;
  std::optional<SnapshotAy> ay;
  std::optional<std::uint32_t> frame_tstates;
  std::optional<SnapshotDiskState> disks;
  std::optional<SnapshotBeta> beta;

  std::span<std::uint8_t, snapshot_bank_size> bank(std::size_t b) {
    return std::span<std::uint8_t, snapshot_bank_size>(ram.data() + b * snapshot_bank_size, snapshot_bank_size);
  }
};

using SnapshotResult = std::expected<SpectrumSnapshot, FormatError>;

SnapshotResult read_sna(std::span<const std::uint8_t> file);
SnapshotResult read_z80(std::span<const std::uint8_t> file);
SnapshotResult read_szx(std::span<const std::uint8_t> file);

// The .z80 run-length expander: ED ED n v is n copies of v, any other byte itself. The
// packed bytes must fill out exactly.
std::expected<void, FormatError> expand_z80_block(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out);

// Every bank the snapshot's model needs must be present; the prefix names the format.
std::expected<void, FormatError> check_snapshot_pages(const SpectrumSnapshot& snapshot, std::string_view prefix);

}  // namespace plena::media
