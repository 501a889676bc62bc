/*
 * Presents the machine's tape, disks and cartridges to the shared media code as table rows and
 * operations. Readers pick a format by extension and return an image without touching the machine;
 * the insert steps then move that image in and keep a copy of the source file beside it. Machine
 * and file record have to change together, because saving combines the machine's current contents
 * with the record made at insertion. Cartridges are only listed here.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"
#include "devices/tape_player.hpp"
#include "media/cas_tape.hpp"
#include "media/disk_formats.hpp"
#include "media/media_lookup.hpp"
#include "media/msx_disk.hpp"
#include "media/tape_formats.hpp"

// The MSX's media units, for the shared media operations: the tape deck, the disk drives,
// then the cartridge slots.

namespace plena::cores::msx {

namespace {

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

// A cassette file header: 16 bytes opening with ten equal type bytes, then six of name.
std::string header_name(std::span<const std::uint8_t> field) {
  std::string name;
  for (const std::uint8_t byte : field) {
    // One character comes out per byte, so the name keeps its length: 0x41 gives "A", 0x20 stays a
    // space and 0x00 becomes "?".
    name += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?';
  }
  return name;
}

}  // namespace

// Rows hold pointers into this object and its machine, not copies, so a table must not outlive
// either.
MsxCoreMachine::MediaTable MsxCoreMachine::media_table() const {
  MediaTable table;
  if (has_tape()) {
    table.add(
        {.kind = sdk::UnitKind::tape, .deck = &machine->tape, .file = &tape_file, .modified = machine->tape_written});
  }
  // Every configured drive gets a row, even when the interface is absent or has fewer drives; its
  // drive pointer is then null.
  for (std::uint32_t drive = 0; drive < config.drives; ++drive) {
    const MsxDiskInterface* disk = machine->disk.get();
    table.add({.kind = sdk::UnitKind::disk,
               .index = drive,
               .drive = disk != nullptr && drive < disk->drive_count() ? disk->drive(drive) : nullptr,
               .file = &disk_files[drive]});
  }
  for (std::uint32_t slot = 0; slot < 2; ++slot) {
    // Slots the model lacks are skipped, yet `index` stays the slot number: with only the second
    // slot present, the single row has index 1.
    if (config.cartridge_slots[slot].present != 0) {
      table.add({.kind = sdk::UnitKind::cartridge,
                 .index = slot,
                 .loaded = machine->cartridges[slot].has_image(),
                 .name = &cartridge_names[slot]});
    }
  }
  return table;
}

sdk::Result<media::Tape> MsxCoreMachine::check_tape(std::string_view extension, const sdk::ContentView& content) const {
  return media::find_tape_reader(media::msx_tape_formats, extension, content);
}

sdk::Result<void> MsxCoreMachine::blank_tape(std::string_view extension) const {
  return sdk::check_blank_tape(find_media_format(media::msx_tape_formats, extension),
                               fmt::format(msg::blank_tape, "cas"));
}

void MsxCoreMachine::insert_tape(media::Tape blocks, const sdk::ContentView& content, std::string_view extension) {
  machine->insert_tape(std::move(blocks));
  // Name and bytes are copied because `content` is only a view of the caller's data. The extension
  // is kept too, as `write_tape` uses it to find the format again.
  tape_file = media::MediaFile{std::string(content.name), std::string(extension),
                               std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
}

void MsxCoreMachine::eject_tape() {
  machine->eject_tape();
  tape_file = media::MediaFile{};
}

sdk::Result<std::vector<std::uint8_t>> MsxCoreMachine::write_tape() const {
  return sdk::write_tape_file(machine->tape.inserted, find_media_format(media::msx_tape_formats, tape_file.extension),
                              tape_file, machine->recorded_blocks);
}

nlohmann::json MsxCoreMachine::tape_block_entry(const media::TapeBlock& block) const {
  nlohmann::json entry = sdk::block_entry(describe_tape_block(block));
  const auto* framed = std::get_if<media::FramedDataBlock>(&block);
  // The size test comes first since a header is exactly 16 bytes, and the name taken below spans
  // bytes 10 to 15. Kind 0 means an ordinary block, which also covers blocks that are not framed
  // data.
  const int kind = framed != nullptr && framed->data.size() == 16 ? media::msx_tape_header_kind(framed->data) : 0;
  if (kind != 0) {
    // Kind 3 is passed on as 3 and the other header kinds are folded into 0.
    sdk::mark_header(entry, kind == 3 ? 3 : 0, header_name(std::span(framed->data).subspan(10, 6)));
  }
  return entry;
}

sdk::Result<media::DiskImage> MsxCoreMachine::read_disk(std::string_view extension,
                                                        const sdk::ContentView& content) const {
  return media::find_disk_reader(media::msx_disk_formats, extension, content, {});
}

sdk::Result<std::vector<std::uint8_t>> MsxCoreMachine::blank_disk(std::string_view extension) const {
  // The comparison is exact, so the extension has to arrive in lower case and without a dot.
  if (extension != "dsk") {
    return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk, "dsk")));
  }
  return media::new_msx_disk();
}

void MsxCoreMachine::insert_disk(std::uint32_t drive, media::DiskImage image, const sdk::ContentView& content,
                                 bool blank) {
  machine->insert_disk(drive, std::move(image));
  // The extension is taken from the file name, in lower case. A blank disk starts out flagged as
  // modified, so it counts as unsaved before anything is written to it; an ordinary one starts
  // with no flags.
  disk_files[drive] = media::MediaFile{std::string(content.name), lowercase_extension(content.name),
                                       std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()),
                                       blank ? sdk::medium_modified : 0u};
}

void MsxCoreMachine::eject_disk(std::uint32_t drive) {
  machine->eject_disk(drive);
  disk_files[drive] = media::MediaFile{};
}

sdk::Result<std::vector<std::uint8_t>> MsxCoreMachine::write_disk(std::uint32_t drive) const {
  // Needs a drive with a disk in it, as the pointer from `settled_disk` is dereferenced directly.
  return media::find_disk_writer(media::msx_disk_formats, *machine->settled_disk(drive), disk_files[drive]);
}

// Modification is recorded both in the machine and in the file record's flags, so both are
// cleared; the mask leaves the other flags alone.
void MsxCoreMachine::disk_saved(std::uint32_t drive) {
  machine->clear_disk_written(drive);
  disk_files[drive].flags &= ~sdk::medium_modified;
}

}  // namespace plena::cores::msx
