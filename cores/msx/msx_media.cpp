/*
 * Serves the numbered media units of the machine: listing them, inserting, ejecting, positioning,
 * controlling, saving and seeking. Each operation that takes a unit number first resolves it
 * through unit_of, then branches on the kind found. The emulated deck, drives and slots live in
 * `machine`, while the file each tape or disk came from (name, extension, original bytes, flags)
 * is kept beside it in tape_file and disk_files, so insert and eject must change both together.
 * Saving combines the two sides, and media_saved clears the change marks afterwards as a separate
 * step. Refusals travel back as error values with a status and a message.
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
#include "util/file_name.hpp"

// The numbered media units: the tape deck, the disk drives, then the cartridge slots.

namespace plena::cores::msx {

namespace {

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

// The pointer borrows the string's own buffer, so it holds only until that string is changed or
// destroyed. An empty name becomes null.
const char* name_or_null(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// A flag bit in MediaFile::flags for a disk that was made here, not read from a file. It makes the
// disk count as modified until media_saved clears it.
constexpr std::uint32_t medium_new_blank = 1;

// A cassette file header: 16 bytes opening with ten equal type bytes, then six of name.
std::string header_name(std::span<const std::uint8_t> field) {
  std::string name;
  for (const std::uint8_t byte : field) {
    // Bytes outside printable ASCII become '?', one for one. The result goes into a JSON string,
    // and the library's dump throws on text that is not valid UTF-8.
    name += byte >= 32 && byte <= 126 ? static_cast<char>(byte) : '?';
  }
  return name;
}

}  // namespace

// Numbers are handed out by counting only the units this configuration has, so they have no gaps.
// With a tape deck, one drive and both cartridge slots, 0 is the tape, 1 the drive, 2 and 3 the
// slots. Without the deck everything moves down by one. A number past the last unit gives kind
// none.
MsxUnit MsxCoreMachine::unit_of(std::uint32_t unit) const {
  std::uint32_t next = 0;
  if (!config.tape_extensions.empty()) {
    if (unit == next) return {MsxUnitKind::tape, 0};
    ++next;
  }
  for (std::uint32_t drive = 0; drive < config.drives; ++drive) {
    if (unit == next) return {MsxUnitKind::disk, drive};
    ++next;
  }
  for (std::uint32_t slot = 0; slot < 2; ++slot) {
    // An absent slot uses up no number, yet the index returned is still the slot's own. If only
    // the second slot exists, its unit carries index 1, which is what indexes `cartridges` and
    // `cartridge_names`.
    if (config.cartridge_slots[slot].present == 0) continue;
    if (unit == next) return {MsxUnitKind::cartridge, slot};
    ++next;
  }
  return {MsxUnitKind::none, 0};
}

// Rebuilds media_units on each call and returns a view of it, so the view ends with the next call.
// The names inside point into tape_file, disk_files and cartridge_names and stop being valid when
// those change.
std::span<const plena_media_unit> MsxCoreMachine::media_list() {
  media_units.clear();
  for (std::uint32_t unit = 0;; ++unit) {
    const MsxUnit found = unit_of(unit);
    // Since unit numbers have no gaps, the first one that resolves to none marks the end of the
    // list.
    if (found.kind == MsxUnitKind::none) break;
    switch (found.kind) {
      case MsxUnitKind::tape: {
        const bool in = machine->tape.inserted;
        media_units.push_back({PLENA_MEDIA_TAPE, "Cinta", in ? name_or_null(tape_file.file_name) : nullptr,
                               static_cast<std::uint8_t>(in), static_cast<std::uint8_t>(machine->tape_written), 0, 0,
                               0});
        break;
      }
      case MsxUnitKind::disk: {
        const media::MediaFile& file = disk_files[found.index];
        const MsxDriveView view = machine->drive_view(found.index);
        plena_media_unit record{PLENA_MEDIA_DISK, found.index == 0 ? "Disco A" : "Disco B", nullptr, 0, 0, 0, 0, 0};
        if (view.loaded) {
          record.medium = name_or_null(file.file_name);
          record.loaded = 1;
          // A new blank disk counts as modified even before the program writes to it, because no
          // file holds its contents yet.
          record.modified = static_cast<std::uint8_t>(view.written || (file.flags & medium_new_blank) != 0);
          record.sides = view.sides;
        }
        // The drive's protect switch is reported even with no disk in it. The image's own
        // protection counts only while a disk is loaded.
        record.write_protected = static_cast<std::uint8_t>(view.protect_switch || (view.loaded && view.protected_image));
        media_units.push_back(record);
        break;
      }
      case MsxUnitKind::cartridge: {
        const bool in = machine->cartridges[found.index].has_image();
        media_units.push_back({PLENA_MEDIA_CARTRIDGE, "Cartucho",
                               in ? name_or_null(cartridge_names[found.index]) : nullptr, static_cast<std::uint8_t>(in),
                               0, 0, 0, 1});
        break;
      }
      case MsxUnitKind::none: break;
    }
  }
  return media_units;
}

// Puts the blocks in the deck and records their source file together. The bytes are copied because
// `content` only views them, and media_save later hands them to the format's writer along with the
// recorded blocks.
void MsxCoreMachine::put_tape(media::Tape blocks, const sdk::ContentView& content, std::string extension) {
  machine->insert_tape(std::move(blocks));
  tape_file = media::MediaFile{std::string(content.name), std::move(extension),
                               std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
}

// Empty content asks for a blank medium, with the extension of the given name choosing its format.
// Cartridges have no blank form, disks accept only "dsk", and tapes need a format that can be
// written. Disk and tape images are parsed before the machine is touched, so a failed read leaves
// the current medium in place.
sdk::Result<void> MsxCoreMachine::media_insert(std::uint32_t unit, const sdk::ContentView& content) {
  const MsxUnit target = unit_of(unit);
  std::string extension = lowercase_extension(content.name);
  const bool blank = content.bytes.empty();
  switch (target.kind) {
    case MsxUnitKind::cartridge:
      if (blank) {
        return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, std::string(msg::no_blank_cartridge)));
      }
      return insert_cartridge(target.index, content);
    case MsxUnitKind::disk: {
      std::vector<std::uint8_t> made;
      sdk::ContentView disk = content;
      if (blank) {
        if (extension != "dsk") {
          return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk, "dsk")));
        }
        made = media::new_msx_disk();
        // `disk` now views the local `made` instead of the empty content. `made` must therefore
        // outlive both the reader and the copy into disk_files below.
        disk.bytes = made;
      }
      auto image = media::find_disk_reader(media::msx_disk_formats, extension, disk, {});
      if (!image) {
        return std::unexpected(std::move(image.error()));
      }
      machine->insert_disk(target.index, std::move(*image));
      disk_files[target.index] = media::MediaFile{std::string(content.name), std::move(extension),
                                                  std::vector<std::uint8_t>(disk.bytes.begin(), disk.bytes.end()),
                                                  blank ? medium_new_blank : 0u};
      return {};
    }
    case MsxUnitKind::tape: {
      if (blank) {
        const media::TapeFormat* row = find_media_format(media::msx_tape_formats, extension);
        // A blank tape is only useful for recording, and media_save refuses a format without a
        // writer, so such a format is turned down here already.
        if (row == nullptr || row->writer == nullptr) {
          return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_tape, "cas")));
        }
        put_tape({}, content, std::move(extension));
        return {};
      }
      auto blocks = media::find_tape_reader(media::msx_tape_formats, extension, content);
      if (!blocks) {
        return std::unexpected(std::move(blocks.error()));
      }
      put_tape(std::move(*blocks), content, std::move(extension));
      return {};
    }
    case MsxUnitKind::none: break;
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_insert")));
}

sdk::Result<void> MsxCoreMachine::media_eject(std::uint32_t unit) {
  const MsxUnit target = unit_of(unit);
  switch (target.kind) {
    case MsxUnitKind::cartridge: eject_cartridge(target.index); return {};
    case MsxUnitKind::disk:
      // The machine's disk and its file record go together. A record left behind would keep the
      // old name and the new-blank flag.
      machine->eject_disk(target.index);
      disk_files[target.index] = media::MediaFile{};
      return {};
    case MsxUnitKind::tape:
      machine->eject_tape();
      tape_file = media::MediaFile{};
      return {};
    case MsxUnitKind::none: break;
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_eject")));
}

// The same three fields serve two media: block, block count and playing for a tape, cylinder,
// cylinder count and motor for a disk. A cartridge is refused as unsupported, an unknown unit as
// an invalid argument.
sdk::Result<plena_media_position> MsxCoreMachine::media_position(std::uint32_t unit) const {
  const MsxUnit target = unit_of(unit);
  if (target.kind == MsxUnitKind::tape) {
    const TapePlayer& deck = machine->tape;
    return plena_media_position{deck.block, deck.blocks.size(), static_cast<std::uint8_t>(deck.playing)};
  }
  if (target.kind == MsxUnitKind::disk) {
    const MsxDriveView view = machine->drive_view(target.index);
    return plena_media_position{view.cylinder, view.cylinders, static_cast<std::uint8_t>(view.motor)};
  }
  return std::unexpected(refuse(target.kind == MsxUnitKind::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                std::string(msg::position_not_media)));
}

sdk::Result<void> MsxCoreMachine::media_control(std::uint32_t unit, std::uint32_t order) {
  // The order is checked before the unit, so an unknown order on an unknown unit reports the
  // order. The test relies on the order constants being one unbroken range from play to protect
  // off.
  if (order < PLENA_MEDIA_PLAY || order > PLENA_MEDIA_PROTECT_OFF) {
    return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, std::string(msg::unknown_order)));
  }
  const MsxUnit target = unit_of(unit);
  switch (target.kind) {
    case MsxUnitKind::cartridge:
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::cartridge_no_controls)));
    case MsxUnitKind::disk:
      if (order == PLENA_MEDIA_PROTECT_ON || order == PLENA_MEDIA_PROTECT_OFF) {
        machine->set_disk_protect(target.index, order == PLENA_MEDIA_PROTECT_ON);
        return {};
      }
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::drive_only_protects)));
    case MsxUnitKind::tape:
      switch (order) {
        case PLENA_MEDIA_PLAY: machine->press_play(true); return {};
        case PLENA_MEDIA_STOP: machine->press_play(false); return {};
        case PLENA_MEDIA_REWIND: machine->rewind_tape(); return {};
        case PLENA_MEDIA_TURN_OVER:
          return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_not_turned)));
        // The range check above has dropped unknown orders, so what arrives here is a known order
        // that a tape does not take, such as the protect ones.
        default: return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_no_protect)));
      }
    case MsxUnitKind::none: break;
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_control")));
}

// Builds the file's bytes without changing any state. The modified marks stay set until
// media_saved is called.
sdk::Result<std::vector<std::uint8_t>> MsxCoreMachine::media_save(std::uint32_t unit) const {
  const MsxUnit target = unit_of(unit);
  if (target.kind == MsxUnitKind::tape) {
    if (!machine->tape.inserted) {
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_tape)));
    }
    const media::TapeFormat* row = find_media_format(media::msx_tape_formats, tape_file.extension);
    if (row == nullptr || row->writer == nullptr) {
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, fmt::format(msg::tape_not_savable, tape_file.file_name)));
    }
    // The writer receives the original file's bytes and the blocks recorded since as two separate
    // inputs. For a tape inserted blank the original part is empty.
    auto written = row->writer(tape_file.bytes, machine->recorded_blocks);
    if (!written) {
      return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED,
                                    fmt::format("{}: {}", tape_file.file_name, written.error().message)));
    }
    return std::move(*written);
  }
  if (target.kind == MsxUnitKind::disk) {
    // The settled copy leaves out the cells of a write still in progress, so a save made in the
    // middle of one does not contain half of it. An empty result is reported as no disk to save.
    const std::optional<media::DiskImage> image = machine->settled_disk(target.index);
    if (!image) {
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_disk)));
    }
    return media::find_disk_writer(media::msx_disk_formats, *image, disk_files[target.index]);
  }
  return std::unexpected(refuse(target.kind == MsxUnitKind::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                std::string(msg::save_not_drive)));
}

// Marks a tape or disk as saved. Other kinds and unknown units are ignored without an error.
void MsxCoreMachine::media_saved(std::uint32_t unit) {
  const MsxUnit target = unit_of(unit);
  if (target.kind == MsxUnitKind::tape) {
    machine->tape_written = false;
  } else if (target.kind == MsxUnitKind::disk) {
    machine->clear_disk_written(target.index);
    // media_list reports a disk as modified if either mark is set, so both have to be cleared.
    disk_files[target.index].flags &= ~medium_new_blank;
  }
}

// Returns a JSON array with one entry per block in tape order, so an entry's index is the block
// number media_seek takes. An empty deck gives "[]".
sdk::Result<std::string> MsxCoreMachine::media_blocks(std::uint32_t unit) const {
  const MsxUnit target = unit_of(unit);
  if (target.kind != MsxUnitKind::tape) {
    return std::unexpected(refuse(target.kind == MsxUnitKind::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                  fmt::format(msg::not_a_tape, "media_blocks")));
  }
  nlohmann::json list = nlohmann::json::array();
  for (const media::TapeBlock& block : machine->tape.blocks) {
    const TapeBlockInfo info = describe_tape_block(block);
    nlohmann::json entry = {{"kind", info.name}, {"bytes", info.bytes}, {"ms", info.ms}};
    const auto* framed = std::get_if<media::FramedDataBlock>(&block);
    // Only a framed block of exactly 16 bytes can be a cassette file header. The size test also
    // guarantees that bytes 10 to 15, read below for the name, exist.
    if (framed != nullptr && framed->data.size() == 16) {
      const int kind = media::msx_tape_header_kind(framed->data);
      if (kind != 0) {
        // Replaces the general kind set above. The header type keeps 3 and folds every other
        // header kind into 0.
        entry["kind"] = "header";
        entry["header_type"] = kind == 3 ? 3 : 0;
        entry["name"] = header_name(std::span(framed->data).subspan(10, 6));
      }
    }
    list.push_back(std::move(entry));
  }
  return list.dump();
}

sdk::Result<void> MsxCoreMachine::media_seek(std::uint32_t unit, std::uint32_t block) {
  const MsxUnit target = unit_of(unit);
  if (target.kind != MsxUnitKind::tape) {
    return std::unexpected(refuse(target.kind == MsxUnitKind::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                  fmt::format(msg::not_a_tape, "media_seek")));
  }
  // Block numbers start at 0, so a tape of five blocks accepts 0 to 4, and an empty deck accepts
  // none.
  if (block >= machine->tape.blocks.size()) {
    // The message counts from 1. Widening before the addition keeps the largest 32-bit block
    // number from wrapping to 0.
    return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::seek_past_end, std::uint64_t{block} + 1)));
  }
  machine->seek_tape(block);
  return {};
}

}  // namespace plena::cores::msx
