/*
 * Connects the shared media operations to the emulated deck, drives and cartridge slot. Each
 * medium has two sides that must change together: its state in the machine, and the file record or
 * name kept in this class. Operations that move or stop the tape end in sync_tape at the CPU's
 * present time, while ejecting or writing a disk first runs the controller up to that time.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"
#include "devices/tape_player.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk.hpp"
#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"

// The CPC's media units, for the shared media operations: the tape deck, the disk drives and
// the cartridge slot, each present only when the machine has it, numbered in that order.
namespace plena::cores::cpc {

namespace {

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

// A new CPC data disk: one side, 40 cylinders of nine 512-byte sectors from 0xC1.
media::NewDiskFormat cpc_data_disk() {
  // Size code 2 means 128 << 2 = 512 bytes, so the disk holds 40 * 9 * 512 = 184,320 bytes of
  // sector data.
  return media::NewDiskFormat{.sides = 1,
                              .cylinders = 40,
                              .sectors_per_track = 9,
                              .first_sector = 0xC1,
                              .size_code = 2,
                              .gap3 = 0x52,
                              .filler = 0xE5};
}

}  // namespace

// Decks, drives and file records are entered by address, so a table is of use only while the
// machine and this object stay in place.
CpcCoreMachine::MediaTable CpcCoreMachine::media_table() const {
  MediaTable table;
  if (!config.tape_extensions.empty()) {
    table.add(
        {.kind = sdk::UnitKind::tape, .deck = &machine->tape, .file = &tape_file, .modified = machine->tape_modified});
  }
  if (machine->fdc) {
    table.add({.kind = sdk::UnitKind::disk, .index = 0, .drive = &machine->fdc->drive_a, .file = &disk_files[0]});
    if (machine->fdc->drive_b) {
      table.add({.kind = sdk::UnitKind::disk, .index = 1, .drive = &*machine->fdc->drive_b, .file = &disk_files[1]});
    }
  }
  if (machine->has_asic) {
    table.add({.kind = sdk::UnitKind::cartridge, .loaded = !cartridge_name.empty(), .name = &cartridge_name});
  }
  return table;
}

sdk::Result<media::Tape> CpcCoreMachine::check_tape(std::string_view extension, const sdk::ContentView& content) const {
  return media::find_tape_reader(media::cpc_tape_formats, extension, content);
}

// Creates nothing: it only tells whether a blank tape may carry this extension.
sdk::Result<void> CpcCoreMachine::blank_tape(std::string_view extension) const {
  return sdk::check_blank_tape(find_media_format(media::cpc_tape_formats, extension),
                               fmt::format(msg::blank_tape_extension, "cdt"));
}

void CpcCoreMachine::eject_tape() {
  machine->tape.eject();
  // These blocks belong to the tape just removed; left here, write_tape would pass them on with
  // the next one.
  machine->recorded_blocks.clear();
  machine->tape_modified = false;
  machine->play_pressed = false;
  // Comes after the play key is released, so that the tape is synchronised with its final state.
  machine->sync_tape(machine->cpu.tstates);
  tape_file = media::MediaFile{};
}

void CpcCoreMachine::play_tape() {
  // Without a tape the key does not stay down, so a tape inserted later does not start because of
  // an earlier press.
  if (machine->tape.inserted) {
    machine->play_pressed = true;
    machine->sync_tape(machine->cpu.tstates);
  }
}

void CpcCoreMachine::stop_tape() {
  machine->play_pressed = false;
  machine->sync_tape(machine->cpu.tstates);
}

void CpcCoreMachine::seek_tape(std::uint32_t block) {
  // The block is sought from a rewound tape, and the synchronisation comes last so that it sees
  // the new position.
  machine->rewind_tape();
  machine->tape.seek_block(block);
  machine->sync_tape(machine->cpu.tstates);
}

sdk::Result<std::vector<std::uint8_t>> CpcCoreMachine::write_tape() const {
  return sdk::write_tape_file(machine->tape.inserted, find_media_format(media::cpc_tape_formats, tape_file.extension),
                              tape_file, machine->recorded_blocks);
}

nlohmann::json CpcCoreMachine::tape_block_entry(const media::TapeBlock& block) const {
  return sdk::block_entry(describe_tape_block(block));
}

sdk::Result<media::DiskImage> CpcCoreMachine::read_disk(std::string_view extension,
                                                        const sdk::ContentView& content) const {
  return media::find_disk_reader(media::disk_formats, extension, content, media::DiskReadOptions{});
}

sdk::Result<std::vector<std::uint8_t>> CpcCoreMachine::blank_disk(std::string_view extension) const {
  if (extension != "dsk") {
    return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk_extension, "dsk")));
  }
  auto made = media::new_formatted_disk(cpc_data_disk());
  if (!made) {
    // The format is fixed above and not chosen by the user, so a failure here is reported as
    // internal.
    return std::unexpected(refuse(PLENA_STATUS_INTERNAL, made.error().message));
  }
  return std::move(*made);
}

void CpcCoreMachine::eject_disk(unsigned drive) {
  // The controller may lag behind the CPU. Work due before this moment must still reach the old
  // disk, so it is caught up before the eject.
  machine->fdc->fdc.run_to(machine->cpu.tstates);
  floppy(drive).eject();
  disk_files[drive] = media::MediaFile{};
}

sdk::Result<std::vector<std::uint8_t>> CpcCoreMachine::write_disk(unsigned drive) const {
  // Sector writes still due by now have to be in the image before it is taken.
  machine->fdc->fdc.run_to(machine->cpu.tstates);
  return media::find_disk_writer(media::disk_formats, floppy(drive).settled_disk(), disk_files[drive]);
}

void CpcCoreMachine::disk_saved(unsigned drive) {
  // A change is marked in two places, on the drive and in the file's flags, and a save has to
  // clear both.
  floppy(drive).modified = false;
  disk_files[drive].flags &= ~sdk::medium_modified;
}

devices::FloppyDrive& CpcCoreMachine::floppy(unsigned drive) const {
  // Every number but 0 means drive B. The caller must know that the controller, and for B the
  // drive, exists, as nothing is tested here.
  return drive == 0 ? machine->fdc->drive_a : *machine->fdc->drive_b;
}

void CpcCoreMachine::eject_cartridge() {
  if (cartridge_name.empty()) {
    return;
  }
  // The same limits that load_rom sets for a cartridge: at most 512 KB, in whole 16 KB banks.
  if (system_cartridge.size() <= 0x80000 && system_cartridge.size() % 0x4000 == 0) {
    machine->load_rom(system_cartridge);
  }
  cartridge_name.clear();
  // The system cartridge has to be in memory by now, since the machine starts from what is there.
  machine->power_on();
  start_up.restart();
  drop_typing();
  apply_input();
}

}  // namespace plena::cores::cpc
