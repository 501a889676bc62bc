#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_core_machine.hpp"
#include "cores/spectrum/spectrum_messages.hpp"
#include "devices/tape_player.hpp"
#include "media/disk_formats.hpp"
#include "media/dsk.hpp"
#include "media/tape_formats.hpp"
#include "media/trdos.hpp"
#include "util/file_name.hpp"

// The numbered media units: the tape deck (0), the disk drives and the cartridge slot.

namespace plena::cores::spectrum {

namespace {

sdk::CoreError refuse(plena_status status, std::string text) { return sdk::CoreError{status, std::move(text)}; }

const char* name_or_null(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// A ROM header block: 19 bytes with the flag 0 and a header type of 0 to 3.
bool rom_header(const media::DataBlock& block) {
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
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

}  // namespace

std::optional<std::uint32_t> SpectrumCoreMachine::cartridge_unit() const {
  if (cartridge_extensions.empty()) {
    return std::nullopt;
  }
  if (machine.beta) {
    return 3;
  }
  if (machine.fdc) {
    const bool b = machine.fdc->drive_b && machine.fdc->drive_b->connected;
    return machine.fdc->drive_a.connected ? (b ? 3 : 2) : 1;
  }
  return 1;
}

bool SpectrumCoreMachine::disk_unit(std::uint32_t unit) const {
  if (unit != 1 && unit != 2) {
    return false;
  }
  if (machine.beta) {
    return true;
  }
  if (!machine.fdc) {
    return false;
  }
  const bool a = machine.fdc->drive_a.connected;
  return unit == 1 ? a : a && machine.fdc->drive_b && machine.fdc->drive_b->connected;
}

std::span<const plena_media_unit> SpectrumCoreMachine::media_list() {
  std::uint32_t count = 0;
  const TapePlayer& deck = machine.tape;
  media_units[count++] = plena_media_unit{PLENA_MEDIA_TAPE,
                                          "Cinta",
                                          deck.inserted ? name_or_null(tape_file.file_name) : nullptr,
                                          static_cast<std::uint8_t>(deck.inserted),
                                          static_cast<std::uint8_t>(machine.tape_written),
                                          0,
                                          0,
                                          0};
  for (std::uint32_t unit = 1; unit <= 2 && disk_unit(unit); ++unit) {
    const unsigned drive = unit - 1;
    const devices::FloppyDrive* held = machine.drive_at(drive);
    const media::MediaFile& file = disk_file(drive);
    const bool loaded = held != nullptr && held->loaded;
    plena_media_unit& record = media_units[count++];
    record = plena_media_unit{PLENA_MEDIA_DISK, drive == 0 ? "Disco A" : "Disco B", nullptr, 0, 0, 0, 0, 0};
    if (loaded) {
      record.medium = name_or_null(file.file_name);
      record.loaded = 1;
      record.modified = static_cast<std::uint8_t>(held->modified || (file.flags & medium_modified) != 0);
      record.sides = held->disk ? held->disk->sides : 0;
      record.side_b = held->flipped ? 1 : 0;
    }
    record.write_protected =
        static_cast<std::uint8_t>(held != nullptr && (held->write_protect_switch || (loaded && held->write_protected)));
  }
  if (cartridge_unit()) {
    media_units[count++] = plena_media_unit{PLENA_MEDIA_CARTRIDGE,
                                            "Cartucho",
                                            machine.cartridge ? name_or_null(cartridge_name) : nullptr,
                                            static_cast<std::uint8_t>(machine.cartridge),
                                            0,
                                            0,
                                            0,
                                            1};
  }
  return {media_units.data(), count};
}

sdk::Result<void> SpectrumCoreMachine::media_insert(std::uint32_t unit, const sdk::ContentView& content) {
  const std::string extension = lowercase_extension(content.name);
  const bool is_cartridge = cartridge_unit() == unit;
  if (!content.bytes.empty()) {
    if (is_cartridge) {
      return insert_cartridge(content);
    }
    if (unit == 0) {
      auto blocks = check_tape(extension, content);
      if (!blocks) {
        return std::unexpected(std::move(blocks.error()));
      }
      insert_tape(std::move(*blocks), content, extension);
      return {};
    }
    if (disk_unit(unit)) {
      auto image = media::find_disk_reader(media::disk_formats, extension, content, disk_read_options);
      if (!image) {
        return std::unexpected(std::move(image.error()));
      }
      insert_disk(unit - 1, std::move(*image), content, false);
      return {};
    }
    return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_insert")));
  }
  if (is_cartridge) {
    return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, std::string(msg::no_blank_cartridge)));
  }
  if (unit == 0) {
    const media::TapeFormat* row = media::find_sinclair_tape_format(extension);
    if (row == nullptr || row->writer == nullptr) {
      return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_tape_unknown, extension)));
    }
    insert_tape({}, content, extension);
    return {};
  }
  if (disk_unit(unit)) {
    std::vector<std::uint8_t> blank;
    if (extension == "trd") {
      blank = media::new_trdos_disk();
    } else if (extension == "dsk") {
      // The +3's own format: 40 single-sided tracks of nine 512-byte sectors, with the
      // disk's format record in the first sector.
      media::NewDiskFormat format;
      format.boot_data = {0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52};
      auto made = media::new_formatted_disk(format);
      if (!made) {
        return std::unexpected(refuse(PLENA_STATUS_INTERNAL, made.error().message));
      }
      blank = std::move(*made);
    } else {
      return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::blank_disk_unknown, extension)));
    }
    const sdk::ContentView generated{content.kind, content.name, blank};
    auto image = media::find_disk_reader(media::disk_formats, extension, generated, disk_read_options);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    insert_disk(unit - 1, std::move(*image), generated, true);
    return {};
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_insert")));
}

sdk::Result<void> SpectrumCoreMachine::media_eject(std::uint32_t unit) {
  if (disk_unit(unit)) {
    eject_disk(unit - 1);
  } else if (cartridge_unit() == unit) {
    remove_cartridge();
  } else if (unit == 0) {
    machine.eject_tape();
    tape_file = media::MediaFile{};
  } else {
    return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_eject")));
  }
  return {};
}

sdk::Result<plena_media_position> SpectrumCoreMachine::media_position(std::uint32_t unit) const {
  if (disk_unit(unit)) {
    const devices::FloppyDrive* drive = machine.drive_at(unit - 1);
    if (drive == nullptr) {
      return plena_media_position{};
    }
    const std::uint64_t cylinders = drive->loaded && drive->disk ? drive->disk->cylinders : 0;
    return plena_media_position{drive->cylinder, cylinders, static_cast<std::uint8_t>(drive->motor_on)};
  }
  if (cartridge_unit() == unit) {
    return plena_media_position{};
  }
  if (unit == 0) {
    const TapePlayer& deck = machine.tape;
    return plena_media_position{deck.block, deck.blocks.size(), static_cast<std::uint8_t>(deck.playing)};
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_position")));
}

sdk::Result<void> SpectrumCoreMachine::media_control(std::uint32_t unit, std::uint32_t order) {
  if (disk_unit(unit)) {
    if (order == PLENA_MEDIA_PROTECT_ON || order == PLENA_MEDIA_PROTECT_OFF) {
      if (devices::FloppyDrive* drive = machine.select_drive(unit - 1)) {
        drive->set_write_protect_switch(order == PLENA_MEDIA_PROTECT_ON);
      }
      return {};
    }
    if (order == PLENA_MEDIA_TURN_OVER) {
      const devices::FloppyDrive* drive = machine.drive_at(unit - 1);
      machine.set_disk_side(unit - 1, drive != nullptr && !drive->flipped);
      return {};
    }
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::disk_has_no_player)));
  }
  if (cartridge_unit() == unit) {
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::cartridge_no_orders)));
  }
  if (unit == 0) {
    switch (order) {
      case PLENA_MEDIA_PLAY: machine.play_tape(); return {};
      case PLENA_MEDIA_STOP: machine.stop_tape(); return {};
      case PLENA_MEDIA_REWIND: machine.rewind_tape(); return {};
      case PLENA_MEDIA_TURN_OVER:
        return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_not_turned)));
      default: return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::tape_no_protect)));
    }
  }
  return std::unexpected(refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::no_such_unit, "media_control")));
}

sdk::Result<std::vector<std::uint8_t>> SpectrumCoreMachine::media_save(std::uint32_t unit) const {
  if (disk_unit(unit)) {
    const devices::FloppyDrive* drive = machine.drive_at(unit - 1);
    if (drive != nullptr && drive->loaded && drive->disk) {
      return media::find_disk_writer(media::disk_formats, drive->settled_disk(), unit == 1 ? disk_a_file : disk_b_file);
    }
  }
  if (unit != 0) {
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_disk)));
  }
  if (!machine.tape.inserted) {
    return std::unexpected(refuse(PLENA_STATUS_UNSUPPORTED, std::string(msg::save_no_tape)));
  }
  const media::TapeFormat* row = media::find_sinclair_tape_format(tape_file.extension);
  if (row == nullptr || row->writer == nullptr) {
    return std::unexpected(
        refuse(PLENA_STATUS_UNSUPPORTED, fmt::format(msg::tape_not_savable, tape_file.file_name)));
  }
  std::vector<media::DataBlock> recorded;
  recorded.reserve(machine.recorded_blocks.size());
  for (const RecordedBlock& block : machine.recorded_blocks) {
    recorded.push_back(block.block);
  }
  auto written = row->writer(tape_file.bytes, recorded);
  if (!written) {
    return std::unexpected(refuse(PLENA_STATUS_MEDIA_UNSUPPORTED,
                                  fmt::format(msg::content_error, tape_file.file_name, written.error().message)));
  }
  return std::move(*written);
}

void SpectrumCoreMachine::media_saved(std::uint32_t unit) {
  if (disk_unit(unit)) {
    if (devices::FloppyDrive* drive = machine.select_drive(unit - 1)) {
      drive->modified = false;
    }
    disk_file(unit - 1).flags &= ~medium_modified;
  } else if (unit == 0) {
    machine.tape_written = false;
  }
}

sdk::Result<std::string> SpectrumCoreMachine::media_blocks(std::uint32_t unit) const {
  if (unit != 0) {
    const bool exists = disk_unit(unit) || cartridge_unit() == unit;
    return std::unexpected(refuse(exists ? PLENA_STATUS_UNSUPPORTED : PLENA_STATUS_INVALID_ARGUMENT,
                                  fmt::format(msg::not_a_tape, "media_blocks")));
  }
  nlohmann::json list = nlohmann::json::array();
  for (const media::TapeBlock& block : machine.tape.blocks) {
    const TapeBlockInfo info = describe_tape_block(block);
    nlohmann::json entry = {{"kind", info.name}, {"bytes", info.bytes}, {"ms", info.ms}};
    const auto* data = std::get_if<media::DataBlock>(&block);
    if (data != nullptr && rom_header(*data)) {
      entry["kind"] = "header";
      entry["header_type"] = data->data[1];
      entry["name"] = header_name(std::span(data->data).subspan(2, 10));
    }
    list.push_back(std::move(entry));
  }
  return list.dump();
}

sdk::Result<void> SpectrumCoreMachine::media_seek(std::uint32_t unit, std::uint32_t block) {
  if (unit != 0) {
    const bool exists = disk_unit(unit) || cartridge_unit() == unit;
    return std::unexpected(refuse(exists ? PLENA_STATUS_UNSUPPORTED : PLENA_STATUS_INVALID_ARGUMENT,
                                  fmt::format(msg::not_a_tape, "media_seek")));
  }
  if (!machine.seek_tape(block)) {
    return std::unexpected(
        refuse(PLENA_STATUS_INVALID_ARGUMENT, fmt::format(msg::seek_past_end, std::uint64_t{block} + 1)));
  }
  return {};
}

}  // namespace plena::cores::spectrum
