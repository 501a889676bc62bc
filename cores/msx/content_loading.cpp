/*
 * Starts the machine from one content file. load_content picks the cartridge, tape or disk path by
 * extension, declared kind and what the definition offers. The tape and disk paths parse the image
 * before they touch the machine, so a file that fails to parse leaves the running session as it
 * was. They then clear the cartridges, power on and give boot_content the lines to type. For a
 * disk, list_disk_files first searches the root directory for a program whose name goes into that
 * text.
 */
#include <algorithm>

#include <fmt/format.h>

#include "cores/msx/definition_reader.hpp"
#include "cores/msx/msx_core_machine.hpp"
#include "cores/msx/msx_messages.hpp"
#include "media/cas_tape.hpp"
#include "media/disk_formats.hpp"
#include "media/media_lookup.hpp"
#include "media/tape_formats.hpp"
#include "util/file_name.hpp"

namespace plena::cores::msx {

namespace {

// The defaults describe a disk of two heads with 9 sectors per track, whose 112 root entries begin
// at logical sector 7. They stand whenever the boot sector gives no usable values.
struct Geometry {
  std::uint64_t root_entries = 112;
  std::uint64_t root_start = 7;
  std::uint64_t sectors = 9;
  std::uint64_t heads = 2;
};

// Reads the FAT parameter block, whose words are little-endian. The span must reach at least byte
// 27; list_disk_files passes a 512-byte sector.
Geometry boot_geometry(std::span<const std::uint8_t> boot) {
  Geometry g;
  if (boot[0] != 0xE9 && boot[0] != 0xEB) {
    return g;
  }
  const auto word = [&](std::size_t at) { return std::uint64_t{boot[at]} | std::uint64_t{boot[at + 1]} << 8; };
  // Sectors per track and heads become divisors in list_disk_files, so a zero in either must not
  // get through.
  if (word(11) != 512 || word(24) == 0 || word(26) == 0 || word(17) == 0) {
    return g;
  }
  g.sectors = word(24);
  g.heads = word(26);
  g.root_entries = word(17);
  // The root directory follows the reserved sectors and the FAT copies: 1 reserved sector and 2
  // copies of 3 sectors give 1 + 2 * 3 = 7.
  g.root_start = word(14) + std::uint64_t{boot[16]} * word(22);
  return g;
}

// A field of spaces alone gives an empty text: npos + 1 wraps to 0 and everything is erased.
std::string trimmed(std::span<const std::uint8_t> field) {
  std::string text(field.begin(), field.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

// Returns kind 1 with the first .BAS name, kind 2 with the first .BIN name, or kind 0 when nothing
// is to be typed. An unreadable sector ends the search but keeps the names found so far.
BootProgram list_disk_files(const media::DiskImage& image) {
  constexpr std::uint64_t sector_bytes = 512;
  const auto boot = media::find_sector_data(image, 0, 1, sector_bytes);
  if (!boot) {
    return {};
  }
  const Geometry g = boot_geometry(*boot);
  std::vector<std::string> names;
  for (std::uint64_t i = 0; i < g.root_entries; ++i) {
    // A sector holds 16 entries of 32 bytes. With the defaults, entry 32 lies in logical sector 9,
    // which is sector 1 of head 1 on cylinder 0.
    const std::uint64_t logical = g.root_start + i / 16;
    const std::uint64_t number = logical % g.sectors + 1;
    const std::uint64_t head = (logical / g.sectors) % g.heads;
    const std::uint64_t cylinder = (logical / g.sectors) / g.heads;
    // The number has to fit the 8-bit cast below. On a one-sided image, head 1 would land on the
    // track of the next cylinder.
    if (number > 255 || head >= image.sides) {
      break;
    }
    const auto sector =
        media::find_sector_data(image, cylinder * image.sides + head, static_cast<std::uint8_t>(number), sector_bytes);
    if (!sector) {
      break;
    }
    const std::span<const std::uint8_t> entry = sector->subspan(32 * (i % 16), 32);
    // A first byte of 0x00 marks the end of the directory, 0xE5 a deleted entry; attribute bits
    // 0x08 and 0x10 mark volume labels and subdirectories.
    if (entry[0] == 0x00) {
      break;
    }
    if (entry[0] == 0xE5 || (entry[11] & 0x18) != 0) {
      continue;
    }
    const std::string name = trimmed(entry.subspan(0, 8));
    const std::string ext = trimmed(entry.subspan(8, 3));
    names.push_back(ext.empty() ? name : name + "." + ext);
  }
  const auto has = [&](std::string_view wanted) {
    return std::find(names.begin(), names.end(), wanted) != names.end();
  };
  // These disks start by themselves, so typing a command would get in their way.
  if (has("MSXDOS.SYS") || has("AUTOEXEC.BAS")) {
    return {};
  }
  // Any .BAS file wins over a .BIN file, whatever their order in the directory.
  for (const char* ext : {".BAS", ".BIN"}) {
    const auto found =
        std::find_if(names.begin(), names.end(), [&](const std::string& name) { return name.ends_with(ext); });
    if (found != names.end()) {
      return {static_cast<std::uint8_t>(ext[2] == 'A' ? 1 : 2), *found};
    }
  }
  return {};
}

// Call it after power_on: it takes the machine's prompts value as it stands, which must belong to
// the new run.
void MsxCoreMachine::boot_content(std::vector<KeyLine> lines) {
  typist.stop();
  typed_keys = {};
  boot_lines = std::move(lines);
  boot_next = 0;
  boot_prompts = machine->prompts;
  apply_input();
}

void MsxCoreMachine::clear_cartridges() {
  for (std::size_t slot = 0; slot < 2; ++slot) {
    machine->cartridges[slot].clear();
    cartridge_names[slot].clear();
  }
}

sdk::Result<void> MsxCoreMachine::load_content(const sdk::ContentView& content) {
  const std::string ext = lowercase_extension(content.name);
  const auto listed = [&](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), ext) != list.end();
  };
  const bool has_slot = config.cartridge_slots[0].present != 0 || config.cartridge_slots[1].present != 0;
  const bool any_kind = content.kind == PLENA_MEDIA_NONE;
  if (has_slot && listed(config.cartridge_extensions) && (any_kind || content.kind == PLENA_MEDIA_CARTRIDGE)) {
    return insert_cartridge(0, content);
  }
  if (listed(config.tape_extensions) && (any_kind || content.kind == PLENA_MEDIA_TAPE)) {
    auto blocks = media::find_tape_reader(media::msx_tape_formats, ext, content);
    if (!blocks) {
      return std::unexpected(std::move(blocks.error()));
    }
    // The first framed block alone decides; kind stays 0 if the tape has none.
    int kind = 0;
    for (const media::TapeBlock& block : *blocks) {
      if (const auto* framed = std::get_if<media::FramedDataBlock>(&block)) {
        kind = media::msx_tape_header_kind(framed->data);
        break;
      }
    }
    clear_cartridges();
    machine->power_on();
    machine_started();
    insert_tape(std::move(*blocks), content, ext);
    if (kind == 0) {
      sdk::send_log(host, PLENA_LOG_WARN, fmt::format(msg::tape_kind_unknown, content.name));
      cancel_typing();
    } else {
      boot_content(kind == 1 ? config.boot_tape_basic : kind == 2 ? config.boot_tape_ascii : config.boot_tape_binary);
    }
    return {};
  }
  if (config.drives != 0 && listed(config.disk_extensions) && (any_kind || content.kind == PLENA_MEDIA_DISK)) {
    auto image = media::find_disk_reader(media::msx_disk_formats, ext, content, {});
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    const BootProgram program = list_disk_files(*image);
    clear_cartridges();
    // The disk goes in before power_on, so that it is already in the drive when the machine boots.
    machine->insert_disk(0, std::move(*image));
    disk_files[0] = media::MediaFile{std::string(content.name), ext,
                                     std::vector<std::uint8_t>(content.bytes.begin(), content.bytes.end()), 0};
    machine->power_on();
    machine_started();
    const std::string& text = program.kind == 1 ? config.boot_disk_basic : config.boot_disk_binary;
    if (program.kind == 0 || text.empty()) {
      cancel_typing();
      return {};
    }
    std::string line = text;
    if (const auto at = line.find("{name}"); at != std::string::npos) {
      line.replace(at, 6, program.name);
    }
    // A file name may hold characters this keyboard cannot type. That is no load error: the disk
    // stays in, the machine runs and only the typing is dropped.
    auto lines = split_text_lines(line, *keyboard);
    if (!lines) {
      sdk::send_log(host, PLENA_LOG_WARN,
                    fmt::format(msg::boot_not_typable, content.name, program.name, lines.error()));
      cancel_typing();
      return {};
    }
    sdk::send_log(host, PLENA_LOG_INFO, fmt::format(msg::booting, content.name, program.name));
    boot_content(std::move(*lines));
    return {};
  }
  // An extension on none of the lists is unrecognized. One that is listed but was not taken above,
  // such as a cartridge's on a machine with no cartridge slot, falls through to the unsupported
  // answer.
  if (any_kind && !listed(config.unsupported_extensions) && !listed(config.tape_extensions) &&
      !listed(config.cartridge_extensions) && !listed(config.disk_extensions)) {
    return std::unexpected(
        sdk::CoreError{PLENA_STATUS_CONTENT_UNRECOGNIZED, fmt::format(msg::content_unrecognized, content.name)});
  }
  return std::unexpected(sdk::CoreError{PLENA_STATUS_MEDIA_UNSUPPORTED, fmt::format(msg::format_not_yet, ext, "msx")});
}

}  // namespace plena::cores::msx
