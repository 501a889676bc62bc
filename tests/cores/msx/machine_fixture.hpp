/*
 * Builds MSX machines from the shipped model definitions for tests that work on the machine
 * directly. make_machine turns a definition into a config, loads the main BIOS image and then
 * powers on, so a test gets a machine ready to step. RecordingDisk can take the place of the disk
 * interface: it logs register reads and writes with their times and emulates no drive.
 */
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cores/msx/definition_reader.hpp"
#include "cores/msx/msx_machine.hpp"
#include "support/shipped_definition.hpp"
#include "support/testdata.hpp"
#include "support/z80_assembler.hpp"

namespace plena::cores::msx::test {

inline MsxConfig shipped_config(std::string_view id) {
  auto read = read_definition(plena::test::shipped_definition(id));
  // A definition that fails to read marks the test failed but does not stop it: the test goes on
  // with a default MsxConfig, so later failures may only follow from this one.
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message);
  return read ? std::move(*read) : MsxConfig{};
}

// A machine of a shipped model whose main BIOS is the given image (padded with 0xFF).
inline std::unique_ptr<MsxMachine> make_machine(std::string_view id, std::span<const std::uint8_t> bios = {}) {
  auto machine = std::make_unique<MsxMachine>(shipped_config(id));
  std::vector<std::uint8_t> image(bios.begin(), bios.end());
  // With no image given all 32 KB are 0xFF, which the Z80 runs as RST 38h; an image longer than
  // 0x8000 bytes is cut.
  image.resize(0x8000, 0xFF);
  EXPECT_TRUE(machine->load_rom(0, image));
  machine->power_on();
  return machine;
}

// Assembles a program for address 0; the test is skipped without pasmo.
#define PLENA_ASSEMBLE(name, source)                                      \
  auto name##_assembled = plena::test::assemble_z80(source);              \
  if (!name##_assembled) PLENA_SKIP_ABSENT() << name##_assembled.error(); \
  const std::vector<std::uint8_t>& name = *name##_assembled

// A disk interface that records what reaches its registers.
class RecordingDisk final : public MsxDiskInterface {
 public:
  struct Access {
    bool write;
    std::uint16_t offset;
    std::uint8_t value;
    std::uint64_t t;
  };
  explicit RecordingDisk(std::uint64_t drives = 1, std::uint16_t mask = 0x3FF8) : drives_(drives), mask_(mask) {}
  std::uint16_t window_mask() const noexcept override { return mask_; }
  std::uint8_t read(std::uint16_t offset, std::uint64_t t, std::uint8_t) override {
    // The log holds 0 for a read, whatever `answer` returns; the default answer, 0x00, is a NOP
    // when the CPU fetches it.
    accesses.push_back({false, offset, 0, t});
    return answer;
  }
  void write(std::uint16_t offset, std::uint8_t value, std::uint64_t t) override {
    accesses.push_back({true, offset, value, t});
  }
  // Differs from the default `answer` and adds nothing to `accesses`, so a peek can be told from a
  // read.
  std::uint8_t peek(std::uint16_t) const override { return 0xEE; }
  void power_on() override {}
  void reset_at(std::uint64_t) override {}
  void sanitize(std::uint64_t) override {}
  std::uint64_t drive_count() const noexcept override { return drives_; }
  bool insert_disk(std::uint64_t, media::DiskImage) override { return true; }
  void eject_disk(std::uint64_t drive) override { ejected.push_back(drive); }
  void clear_disk_written(std::uint64_t) override {}
  void set_disk_protect(std::uint64_t, bool) override {}
  bool motor_on() const noexcept override { return false; }
  const devices::FloppyDrive* drive(std::uint64_t) const override { return nullptr; }

  std::vector<Access> accesses;
  std::vector<std::uint64_t> ejected;
  std::uint8_t answer = 0x00;

 private:
  std::uint64_t drives_;
  std::uint16_t mask_;
};

}  // namespace plena::cores::msx::test
