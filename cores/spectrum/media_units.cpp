/*
 * Describes the Spectrum's media units as a table and carries out what can be done with each:
 * blank media, tape listings, writing tapes and disks back to file bytes, and write protection.
 * The work is split between the machine, which holds the deck and drives, and the media files kept
 * here, which remember name, extension and flags. An operation that changes a medium has to keep
 * both halves in step. Failures come back as results with a status and a text.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "devices/tape_player.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk.hpp"
#include "media/tape_formats.hpp"
#include "media/trdos.hpp"

// The Spectrum's media units, for the shared media operations: the tape deck (0), the disk
// drives and the cartridge slot, with what each does with a medium.

namespace plena::cores::spectrum {

namespace {

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

// A ROM header block: 19 bytes with the flag 0 and a header type of 0 to 3.
bool rom_header(const media::DataBlock& block) {
  // The size is tested before the bytes are read, so an empty or short block is never indexed.
  return block.rom_timing && block.data.size() == 19 && block.data[0] == 0 && block.data[1] <= 3;
}

std::string header_name(std::span<const std::uint8_t> field) {
  std::string name;
  for (const std::uint8_t byte : field) {
    if (byte == 0x7F) {
      name += "\u00A9";
    } else if (byte == 0x60) {
      name += "\u00A3";
    } else if (byte < 0x20 || byte > 0x7E) {
      name += '?';
    } else {
      name += static_cast<char>(byte);
    }
  }
  // Drops the padding: "GAME" followed by six spaces has its last other character at 3, so erasing
  // starts at 4. For an all-blank name the search gives npos, and adding 1 wraps it to 0, which
  // empties the string.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

SpectrumCoreMachine::MediaTable SpectrumCoreMachine::media_table() const {
  MediaTable table;
  table.add({.kind = sdk::UnitKind::tape, .deck = &machine.tape, .file = &tape_file, .modified = machine.tape_written});
  // The Beta 128 always has both drives; the +3 controller those connected, B only behind A.
  for (unsigned drive = 0; drive < 2 && (machine.beta || machine.drive_at(drive) != nullptr); ++drive) {
    table.add({.kind = sdk::UnitKind::disk,
               .index = drive,
               .drive = machine.drive_at(drive),
               .file = drive == 0 ? &disk_a_file : &disk_b_file});
  }
  // A model without cartridge extensions gets no cartridge entry at all, rather than an empty
  // slot.
  if (!cartridge_extensions.empty()) {
    table.add({.kind = sdk::UnitKind::cartridge, .loaded = machine.cartridge, .name = &cartridge_name});
  }
  return table;
}

sdk::Result<void> SpectrumCoreMachine::blank_tape(std::string_view extension) const {
  return sdk::check_blank_tape(media::find_sinclair_tape_format(extension),
                               fmt::format(msg::blank_tape_unknown, extension));
}

void SpectrumCoreMachine::eject_tape() {
  machine.eject_tape();
  tape_file = media::MediaFile{};
}

// Passes on only the data block of each recorded block, in recording order. The output format
// follows the extension the inserted tape came with.
sdk::Result<std::vector<std::uint8_t>> SpectrumCoreMachine::write_tape() const {
  std::vector<media::DataBlock> recorded;
  recorded.reserve(machine.recorded_blocks.size());
  for (const RecordedBlock& block : machine.recorded_blocks) {
    recorded.push_back(block.block);
  }
  return sdk::write_tape_file(machine.tape.inserted, media::find_sinclair_tape_format(tape_file.extension), tape_file,
                              recorded);
}

nlohmann::json SpectrumCoreMachine::tape_block_entry(const media::TapeBlock& block) const {
  nlohmann::json entry = sdk::block_entry(describe_tape_block(block));
  if (const auto* data = std::get_if<media::DataBlock>(&block); data != nullptr && rom_header(*data)) {
    // Byte 0 is the flag and byte 1 the header type, so the ten characters of the name are bytes 2
    // to 11.
    sdk::mark_header(entry, data->data[1], header_name(std::span(data->data).subspan(2, 10)));
  }
  return entry;
}

sdk::Result<media::DiskImage> SpectrumCoreMachine::read_disk(std::string_view extension,
                                                             const sdk::ContentView& content) const {
  return media::find_disk_reader(media::disk_formats, extension, content, disk_read_options);
}

sdk::Result<std::vector<std::uint8_t>> SpectrumCoreMachine::blank_disk(std::string_view extension) const {
  if (extension == "trd") {
    return media::new_trdos_disk();
  }
  if (extension != "dsk") {
    return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk_unknown, extension)));
  }
  // The +3's own format: 40 single-sided tracks of nine 512-byte sectors, with the disk's
  // format record in the first sector.
  media::NewDiskFormat format;
  format.boot_data = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
  auto made = media::new_formatted_disk(format);
  if (!made) {
    // The format is fixed by the code above, so a failure here is reported as internal and not as
    // unsupported media.
    return std::unexpected(refuse(PLENA_STATUS_INTERNAL, made.error().message));
  }
  return std::move(*made);
}

void SpectrumCoreMachine::protect_disk(unsigned drive, bool on) {
  // Going through select_drive lets the controllers run up to now under the old switch position.
  if (devices::FloppyDrive* held = machine.select_drive(drive)) {
    held->set_write_protect_switch(on);
  }
}

// The drive must be one that media_table lists. Being const, this reads through drive_at and does
// not run the controllers forward first.
sdk::Result<std::vector<std::uint8_t>> SpectrumCoreMachine::write_disk(unsigned drive) const {
  return media::find_disk_writer(media::disk_formats, machine.drive_at(drive)->settled_disk(),
                                 drive == 0 ? disk_a_file : disk_b_file);
}

// The modified mark exists twice, on the drive and in the file's flags, and both are cleared so
// that they agree after a save.
void SpectrumCoreMachine::disk_saved(unsigned drive) {
  if (devices::FloppyDrive* held = machine.select_drive(drive)) {
    held->modified = false;
  }
  disk_file(drive).flags &= ~medium_modified;
}

}  // namespace plena::cores::spectrum
