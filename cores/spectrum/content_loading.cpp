#include <algorithm>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk_kind.hpp"
#include "media/family_readers.hpp"
#include "media/media_lookup.hpp"
#include "media/snapshot_formats.hpp"
#include "media/trdos.hpp"
#include "util/file_name.hpp"

// load_content: the file a session starts with, or one the user opens as content, put into
// the machine the way its owner would start it.

namespace plena::cores::spectrum {

namespace {

constexpr std::string_view core_id = "sinclair-spectrum";

sdk::CoreError not_yet(std::string_view extension) {
  return sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::format_not_yet, extension, core_id)};
}

// The machine that reads a disk format this one does not. A .dsk image formatted by a CPC
// is no +3 disk: it goes to the CPC that reads disks. A TR-DOS disk goes to the first model
// of the catalogue with a Beta 128, the one the launcher names from any other machine too.
std::string_view disk_machine(std::string_view extension, std::span<const std::uint8_t> bytes) {
  if (extension != "dsk") return "pentagon-128k";
  return media::dsk_has_cpc_sectors(bytes) ? "cpc-6128" : "zx-spectrum-plus3";
}

}  // namespace

sdk::Result<void> SpectrumCoreMachine::load_content(const sdk::ContentView& content) {
  const std::string extension = lowercase_extension(content.name);
  if (content.kind == PLENA_MEDIA_CARTRIDGE ||
      (content.kind == PLENA_MEDIA_NONE && sdk::extension_listed(cartridge_extensions, extension))) {
    return insert_cartridge(content);
  }
  if (sdk::extension_listed(snapshot_extensions, extension) && sdk::kind_fits(content, PLENA_MEDIA_SNAPSHOT)) {
    return load_snapshot(content, extension);
  }
  if (sdk::extension_listed(tape_extensions, extension) && sdk::kind_fits(content, PLENA_MEDIA_TAPE)) {
    return load_tape(content, extension);
  }
  const bool tape_or_snapshot = content.kind == PLENA_MEDIA_TAPE || content.kind == PLENA_MEDIA_SNAPSHOT;
  if (extension == "dsk" || extension == "trd" || extension == "scl") {
    if (tape_or_snapshot) {
      return std::unexpected(not_yet(extension));
    }
    if (sdk::extension_listed(disk_extensions, extension)) {
      return load_disk(content, extension);
    }
    // Another machine is named only for a disk its reader takes; what no reader takes is
    // refused for what it is.
    if (!media::family_reads("sinclair-spectrum", extension, content.bytes)) {
      return std::unexpected(
          media::find_disk_reader(media::disk_formats, extension, content, disk_read_options).error());
    }
    const std::string_view other = disk_machine(extension, content.bytes);
    return std::unexpected(
        media::report_wrong_machine(host, other, fmt::format(msg::disk_other_machine, content.name, extension, other)));
  }
  if (tape_or_snapshot || sdk::extension_listed(unknown_extensions, extension)) {
    return std::unexpected(not_yet(extension));
  }
  return std::unexpected(
      sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_unknown, content.name)});
}

sdk::Result<void> SpectrumCoreMachine::load_snapshot(const sdk::ContentView& content, std::string_view extension) {
  const media::SnapshotFormat* row = media::find_snapshot_format(extension);
  if (row == nullptr) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::snapshot_unknown, extension)});
  }
  auto read = row->reader(content.bytes);
  if (!read) {
    return std::unexpected(media::content_error(content.name, std::move(read.error())));
  }
  const media::SpectrumSnapshot& snapshot = *read;
  // The model is checked before any disk moves, so that a refused snapshot leaves the
  // drives and their records as the user had them.
  if (auto checked = machine.check_snapshot(snapshot); !checked) {
    return std::unexpected(media::report_wrong_machine(host, media::spectrum_model(snapshot.model).machine,
                                                       fmt::format(msg::content_error, content.name, checked.error())));
  }
  if ((machine.beta || machine.fdc) && snapshot.disks) {
    for (unsigned drive = 0; drive < 2; ++drive) {
      eject_disk(drive);
    }
    for (const media::SnapshotDisk& disk : snapshot.disks->disks) {
      if (disk.drive > 1 || machine.drive_at(disk.drive) == nullptr) {
        log_warning(fmt::format(msg::snapshot_disk_no_drive, content.name, disk.drive));
        continue;
      }
      std::string name = fmt::format("{}.dsk", content.name);
      std::vector<std::uint8_t> bytes = disk.image;
      if (!disk.file_name.empty()) {
        auto linked = request_linked_file(disk.file_name);
        if (!linked) {
          log_warning(fmt::format(msg::snapshot_disk_missing, content.name, disk.file_name));
          continue;
        }
        name = std::move(linked->name);
        bytes = std::move(linked->bytes);
      }
      const sdk::ContentView medium{PLENA_MEDIA_DISK, name, bytes};
      auto image = media::find_disk_reader(media::disk_formats, lowercase_extension(name), medium, disk_read_options);
      if (!image) {
        log_warning(image.error().message);
        continue;
      }
      insert_disk(disk.drive, std::move(*image), medium, false);
      machine.set_disk_side(disk.drive, disk.flipped);
    }
  }
  if (auto applied = machine.apply_snapshot(snapshot); !applied) {
    return std::unexpected(media::report_wrong_machine(host, media::spectrum_model(snapshot.model).machine,
                                                       fmt::format(msg::content_error, content.name, applied.error())));
  }
  cartridge_name.clear();
  typing_reset();
  // A snapshot is a machine already running its program.
  start_up.starting = false;
  trdos_start = false;
  return {};
}

// A tape or a disk boots a machine just switched on, without the cartridge.
void SpectrumCoreMachine::power_on_for_medium() {
  if (machine.cartridge) {
    eject_cartridge();
  } else {
    switch_on();
  }
}

sdk::Result<void> SpectrumCoreMachine::load_tape(const sdk::ContentView& content, std::string_view extension) {
  auto blocks = check_tape(extension, content);
  if (!blocks) {
    return std::unexpected(std::move(blocks.error()));
  }
  power_on_for_medium();
  eject_disk(0);
  insert_tape(std::move(*blocks), content, extension);
  start_typing(tape_boot_keys, false);
  apply_input();
  return {};
}

sdk::Result<void> SpectrumCoreMachine::load_disk(const sdk::ContentView& content, std::string_view extension) {
  auto image = media::find_disk_reader(media::disk_formats, extension, content, disk_read_options);
  if (!image) {
    return std::unexpected(std::move(image.error()));
  }
  power_on_for_medium();
  if (disk_boot_trdos) {
    media::add_trdos_boot_file(*image);
    insert_disk(0, std::move(*image), content, false);
    typing_reset();
    if (machine.beta) {
      // Start inside TR-DOS, which runs "boot": the 48K BASIC ROM is the one it pages over.
      machine.paging |= 0x10;
      machine.beta->paged = true;
      machine.apply_paging();
      trdos_start = true;
    }
  } else {
    insert_disk(0, std::move(*image), content, false);
    start_typing(disk_boot_keys, true);
  }
  apply_input();
  return {};
}

}  // namespace plena::cores::spectrum
