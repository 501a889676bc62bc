#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/cpc/cpc_core_machine.hpp"
#include "cores/cpc/cpc_messages.hpp"
#include "devices/tape_player.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk.hpp"
#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"
#include "util/file_name.hpp"

// The numbered media units: the tape deck, the disk drives and the cartridge slot, each
// present only when the machine has it, numbered in that order.
namespace plena::cores::cpc {

namespace {

constexpr std::uint32_t medium_modified = 1;

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

sdk::CoreError no_such_unit(std::string_view operation) {
  return refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, operation));
}

const char* name_or_null(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// A new CPC data disk: one side, 40 cylinders of nine 512-byte sectors from 0xC1.
media::NewDiskFormat cpc_data_disk() {
  media::NewDiskFormat format;
  format.sides = 1;
  format.cylinders = 40;
  format.sectors_per_track = 9;
  format.first_sector = 0xC1;
  format.size_code = 2;
  format.gap3 = 0x52;
  format.filler = 0xE5;
  return format;
}

}  // namespace

CpcCoreMachine::Unit CpcCoreMachine::unit_of(std::uint32_t unit) const {
  const std::uint32_t tapes = config.tape_extensions.empty() ? 0 : 1;
  const std::uint32_t drives = !machine->fdc ? 0 : machine->fdc->drive_b ? 2 : 1;
  if (tapes == 1 && unit == 0) return Unit::tape;
  if (unit >= tapes && unit - tapes < drives) return unit == tapes ? Unit::disk_a : Unit::disk_b;
  if (machine->has_asic && unit == tapes + drives) return Unit::cartridge;
  return Unit::none;
}

devices::FloppyDrive* CpcCoreMachine::drive_of(Unit unit) const {
  if (!machine->fdc) return nullptr;
  if (unit == Unit::disk_a) return &machine->fdc->drive_a;
  if (unit == Unit::disk_b && machine->fdc->drive_b) return &*machine->fdc->drive_b;
  return nullptr;
}

std::span<const plena_media_unit> CpcCoreMachine::media_list() {
  std::uint32_t count = 0;
  for (std::uint32_t index = 0; index < media_units.size(); ++index) {
    const Unit unit = unit_of(index);
    if (unit == Unit::none) break;
    plena_media_unit& record = media_units[count++];
    if (unit == Unit::tape) {
      const bool loaded = machine->tape.inserted;
      record = plena_media_unit{PLENA_MEDIA_TAPE, "Cinta", loaded ? name_or_null(tape_file.file_name) : nullptr,
                                static_cast<std::uint8_t>(loaded), static_cast<std::uint8_t>(machine->tape_modified),
                                0, 0, 0};
    } else if (unit == Unit::cartridge) {
      record = plena_media_unit{PLENA_MEDIA_CARTRIDGE, "Cartucho", name_or_null(cartridge_name),
                                static_cast<std::uint8_t>(!cartridge_name.empty()), 0, 0, 0, 1};
    } else {
      const unsigned drive = unit == Unit::disk_a ? 0 : 1;
      const devices::FloppyDrive& held = *drive_of(unit);
      const media::MediaFile& file = disk_files[drive];
      const bool loaded = held.loaded && held.disk;
      record = plena_media_unit{PLENA_MEDIA_DISK, drive == 0 ? "Disco A" : "Disco B", nullptr, 0, 0, 0, 0, 0};
      if (loaded) {
        record.medium = name_or_null(file.file_name);
        record.loaded = 1;
        record.modified = static_cast<std::uint8_t>(held.modified || (file.flags & medium_modified) != 0);
        record.sides = held.disk->sides;
        record.side_b = held.flipped ? 1 : 0;
      }
      record.write_protected =
          static_cast<std::uint8_t>(held.write_protect_switch || (loaded && held.disk->write_protected));
    }
  }
  return {media_units.data(), count};
}

sdk::Result<void> CpcCoreMachine::media_insert(std::uint32_t unit, const sdk::ContentView& content) {
  const Unit target = unit_of(unit);
  const std::string extension = lowercase_extension(content.name);
  const bool blank = content.bytes.empty();
  switch (target) {
    case Unit::cartridge:
      if (blank) return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, std::string(msg::no_blank_cartridge)));
      return insert_cartridge(content);
    case Unit::disk_a:
    case Unit::disk_b: {
      const unsigned drive = target == Unit::disk_a ? 0 : 1;
      if (!blank) {
        auto image = media::find_disk_reader(media::disk_formats, extension, content, media::DiskReadOptions{});
        if (!image) return std::unexpected(std::move(image.error()));
        insert_disk(drive, std::move(*image), content, false);
        return {};
      }
      if (extension != "dsk") {
        return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk_extension, "dsk")));
      }
      auto made = media::new_formatted_disk(cpc_data_disk());
      if (!made) return std::unexpected(refuse(PLENA_STATUS_INTERNAL, made.error().message));
      const sdk::ContentView generated{content.kind, content.name, *made};
      auto image = media::find_disk_reader(media::disk_formats, "dsk", generated, media::DiskReadOptions{});
      if (!image) return std::unexpected(std::move(image.error()));
      insert_disk(drive, std::move(*image), generated, true);
      return {};
    }
    case Unit::tape: {
      if (!blank) {
        auto blocks = media::find_tape_reader(media::cpc_tape_formats, extension, content);
        if (!blocks) return std::unexpected(std::move(blocks.error()));
        insert_tape(std::move(*blocks), content, extension);
        return {};
      }
      const media::TapeFormat* row = find_media_format(media::cpc_tape_formats, extension);
      if (row == nullptr || row->writer == nullptr) {
        return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_tape_extension, "cdt")));
      }
      insert_tape({}, content, extension);
      return {};
    }
    case Unit::none: break;
  }
  return std::unexpected(no_such_unit("media_insert"));
}

sdk::Result<void> CpcCoreMachine::media_eject(std::uint32_t unit) {
  const Unit target = unit_of(unit);
  switch (target) {
    case Unit::cartridge:
      if (!cartridge_name.empty()) {
        if (system_cartridge.size() <= 0x80000 && system_cartridge.size() % 0x4000 == 0) {
          machine->load_rom(system_cartridge);
        }
        cartridge_name.clear();
        machine->power_on();
        drop_typing();
        apply_input();
      }
      return {};
    case Unit::disk_a:
    case Unit::disk_b:
      machine->fdc->fdc.run_to(machine->cpu.tstates);
      drive_of(target)->eject();
      disk_files[target == Unit::disk_a ? 0 : 1] = media::MediaFile{};
      return {};
    case Unit::tape:
      machine->tape.eject();
      machine->recorded_blocks.clear();
      machine->tape_modified = false;
      machine->play_pressed = false;
      machine->sync_tape(machine->cpu.tstates);
      tape_file = media::MediaFile{};
      return {};
    case Unit::none: break;
  }
  return std::unexpected(no_such_unit("media_eject"));
}

sdk::Result<plena_media_position> CpcCoreMachine::media_position(std::uint32_t unit) const {
  const Unit target = unit_of(unit);
  if (const devices::FloppyDrive* drive = drive_of(target)) {
    const std::uint64_t cylinders = drive->loaded && drive->disk ? drive->disk->cylinders : 0;
    return plena_media_position{drive->cylinder, cylinders, static_cast<std::uint8_t>(drive->motor_on)};
  }
  if (target == Unit::tape) {
    const TapePlayer& deck = machine->tape;
    return plena_media_position{deck.block, deck.blocks.size(), static_cast<std::uint8_t>(deck.playing)};
  }
  return std::unexpected(refuse(target == Unit::cartridge ? PLENA_STATUS_UNSUPPORTED : PLENA_STATUS_INVALID_ARGUMENT,
                                std::string(msg::not_tape_or_disk)));
}

sdk::Result<void> CpcCoreMachine::media_control(std::uint32_t unit, std::uint32_t order) {
  const Unit target = unit_of(unit);
  if (target == Unit::cartridge) {
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::cartridge_no_controls)));
  }
  if (const devices::FloppyDrive* drive = drive_of(target)) {
    const unsigned index = target == Unit::disk_a ? 0 : 1;
    if (order == PLENA_MEDIA_PROTECT_ON || order == PLENA_MEDIA_PROTECT_OFF) {
      machine->set_write_protect(index, order == PLENA_MEDIA_PROTECT_ON);
      return {};
    }
    if (order == PLENA_MEDIA_TURN_OVER) {
      machine->set_disk_side(index, drive->flipped ? 0 : 1);
      return {};
    }
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::disk_has_no_player)));
  }
  if (target == Unit::tape) {
    CpcMachine& m = *machine;
    switch (order) {
      case PLENA_MEDIA_PLAY:
        if (m.tape.inserted) {
          m.play_pressed = true;
          m.sync_tape(m.cpu.tstates);
        }
        return {};
      case PLENA_MEDIA_STOP:
        m.play_pressed = false;
        m.sync_tape(m.cpu.tstates);
        return {};
      case PLENA_MEDIA_REWIND: m.rewind_tape(); return {};
      case PLENA_MEDIA_TURN_OVER:
        return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_not_turned)));
      default: return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_no_protect)));
    }
  }
  return std::unexpected(no_such_unit("media_control"));
}

sdk::Result<std::vector<std::uint8_t>> CpcCoreMachine::media_save(std::uint32_t unit) {
  const Unit target = unit_of(unit);
  switch (target) {
    case Unit::tape: {
      if (!machine->tape.inserted) {
        return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_tape)));
      }
      const media::TapeFormat* row = find_media_format(media::cpc_tape_formats, tape_file.extension);
      if (row == nullptr || row->writer == nullptr) {
        return std::unexpected(
            refuse(PLENA_STATUS_UNSUPPORTED, fmt::format(msg::tape_not_savable, tape_file.file_name)));
      }
      auto written = row->writer(tape_file.bytes, machine->recorded_blocks);
      if (!written) {
        return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED,
                                      fmt::format(msg::content_error, tape_file.file_name, written.error().message)));
      }
      return std::move(*written);
    }
    case Unit::disk_a:
    case Unit::disk_b: {
      const devices::FloppyDrive& drive = *drive_of(target);
      if (!drive.loaded || !drive.disk) {
        return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_disk)));
      }
      machine->fdc->fdc.run_to(machine->cpu.tstates);
      return media::find_disk_writer(media::disk_formats, drive.settled_disk(),
                                     disk_files[target == Unit::disk_a ? 0 : 1]);
    }
    case Unit::cartridge:
      return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::cartridge_not_written)));
    case Unit::none: break;
  }
  return std::unexpected(no_such_unit("media_save"));
}

void CpcCoreMachine::media_saved(std::uint32_t unit) {
  const Unit target = unit_of(unit);
  if (target == Unit::tape) {
    machine->tape_modified = false;
  } else if (devices::FloppyDrive* drive = drive_of(target)) {
    drive->modified = false;
    disk_files[target == Unit::disk_a ? 0 : 1].flags &= ~medium_modified;
  }
}

sdk::Result<std::string> CpcCoreMachine::media_blocks(std::uint32_t unit) const {
  const Unit target = unit_of(unit);
  if (target != Unit::tape) {
    return std::unexpected(refuse(target == Unit::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                  fmt::format(msg::not_a_tape, "media_blocks")));
  }
  nlohmann::json list = nlohmann::json::array();
  for (const media::TapeBlock& block : machine->tape.blocks) {
    const TapeBlockInfo info = describe_tape_block(block);
    list.push_back({{"bytes", info.bytes}, {"kind", info.name}, {"ms", info.ms}});
  }
  return list.dump();
}

sdk::Result<void> CpcCoreMachine::media_seek(std::uint32_t unit, std::uint32_t block) {
  const Unit target = unit_of(unit);
  if (target != Unit::tape) {
    return std::unexpected(refuse(target == Unit::none ? PLENA_STATUS_INVALID_ARGUMENT : PLENA_STATUS_UNSUPPORTED,
                                  fmt::format(msg::not_a_tape, "media_seek")));
  }
  if (block >= machine->tape.blocks.size()) {
    return std::unexpected(
        refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::seek_past_end, std::uint64_t{block} + 1)));
  }
  machine->rewind_tape();
  machine->tape.seek_block(block);
  machine->sync_tape(machine->cpu.tstates);
  return {};
}

}  // namespace plena::cores::cpc
