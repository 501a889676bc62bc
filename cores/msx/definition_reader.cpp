/*
 * Turns a JSON machine definition into an MsxConfig. read_definition runs the section readers one
 * after another on the same config, and later ones depend on what earlier ones stored: the layout
 * check needs memory, chips and keyboard, the media lists need the cartridge slots and drives, and
 * the boot texts need the keyboard. Each reader returns either success or an error tied to the
 * JSON pointer of the offending value, and the first error ends the reading.
 */
#include "cores/msx/definition_reader.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "cores/msx/msx_messages.hpp"
#include "media/tape_formats.hpp"
#include "sdk/chip_fields.hpp"
#include "sdk/messages.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::msx {

namespace {

using nlohmann::json;
using sdk::definition_error;

constexpr std::uint32_t cpu_clock = 3579545;
constexpr std::uint64_t kanji_small = 0x20000;
constexpr std::uint64_t kanji_large = 0x40000;
constexpr std::uint32_t tms_width = 288;
constexpr std::uint32_t v99x8_width = 576;
constexpr std::uint32_t picture_height = 240;

using sdk::pass;
using sdk::refuse;

// The text at a key of an object: empty when absent, nothing when of another type.
std::optional<std::string> text_or_empty(const json& object, std::string_view key) {
  const auto it = object.find(key);
  if (it == object.end()) {
    return std::string();
  }
  if (!it->is_string()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

// Accepts exactly two forms: "1" is primary slot 1, not expanded, and "3-1" is subslot 1 of
// expanded slot 3. Digits above 3, spaces and anything longer give nothing.
std::optional<SlotAddress> parse_slot(std::string_view text) {
  const auto digit = [](char c) { return c >= '0' && c <= '3'; };
  if (text.size() == 1 && digit(text[0])) {
    return SlotAddress{static_cast<std::uint8_t>(text[0] - '0'), 0, 0};
  }
  if (text.size() == 3 && digit(text[0]) && text[1] == '-' && digit(text[2])) {
    return SlotAddress{static_cast<std::uint8_t>(text[0] - '0'), static_cast<std::uint8_t>(text[2] - '0'), 1};
  }
  return std::nullopt;
}

// "kanji" and "cartridge" are missing here because read_memory_element handles them before it asks
// for a kind.
std::optional<MsxRegionKind> region_kind(std::string_view region) {
  if (region == "rom") return MsxRegionKind::rom;
  if (region == "ram") return MsxRegionKind::ram;
  if (region == "mapper") return MsxRegionKind::mapper;
  if (region == "disk") return MsxRegionKind::disk;
  return std::nullopt;
}

// Without a size the ROM counts as 0x20000 bytes; a given size must be that or 0x40000.
Field<void> read_kanji(const json& document, const json& element, const std::string& p, MsxConfig& config) {
  auto sources = sdk::read_region_sources(element, p, 1);
  if (!sources) {
    return pass(sources);
  }
  config.kanji_sources = std::move(*sources);
  config.has_kanji = 1;
  config.kanji_size = kanji_small;
  if (element.contains("size")) {
    const auto size = sdk::read_unsigned(document, p + "/size");
    if (!size || (*size != kanji_small && *size != kanji_large)) {
      return refuse(p + "/size", msg::kanji_size);
    }
    config.kanji_size = *size;
  }
  return {};
}

// Fills the entries from the front, so an empty first entry means there is no cartridge slot at
// all. read_media relies on that.
Field<void> add_cartridge_slot(const SlotAddress& address, const std::string& p, MsxConfig& config) {
  for (CartridgeSlotAddress& slot : config.cartridge_slots) {
    if (slot.present == 0) {
      slot = {address, 1};
      return {};
    }
  }
  return refuse(p, msg::too_many_cartridge_slots);
}

// Reads one entry of the memory list. Kanji ROMs leave first because they need no slot, and
// cartridges leave once the slot is known because they need no start or size. The remaining kinds
// become a region in the config.
Field<void> read_memory_element(const json& document, const json& element, const std::string& p, MsxConfig& config) {
  if (!element.is_object()) {
    return refuse(p, sdk::msg::not_object);
  }
  // A region that is not a text is no known region; it is refused after the slot, as a
  // missing one is.
  const std::optional<std::string> region = text_or_empty(element, "region");
  if (region == "kanji") {
    return read_kanji(document, element, p, config);
  }
  const auto slot_value = element.find("slot");
  if (slot_value == element.end() || !slot_value->is_string()) {
    return refuse(p + "/slot", msg::slot_missing);
  }
  const auto slot = parse_slot(slot_value->get_ref<const std::string&>());
  if (!slot) {
    return refuse(p + "/slot", msg::slot_invalid);
  }
  if (region == "cartridge") {
    return add_cartridge_slot(*slot, p, config);
  }
  const auto kind = region ? region_kind(*region) : std::nullopt;
  if (!kind) {
    return refuse(p + "/region", msg::region_invalid);
  }
  // A mapper may leave out its start, which is then 0. One that is given is still read, so that
  // check_layout can refuse any other value.
  std::uint64_t start = 0;
  if (*kind != MsxRegionKind::mapper || element.contains("start")) {
    auto read = sdk::read_unsigned(document, p + "/start");
    if (!read) {
      return pass(read);
    }
    start = *read;
  }
  auto size = sdk::read_unsigned(document, p + "/size");
  if (!size) {
    return pass(size);
  }
  std::uint64_t rom_size = 0;
  if (element.contains("rom_size")) {
    auto read = sdk::read_unsigned(document, p + "/rom_size");
    if (!read) {
      return pass(read);
    }
    rom_size = *read;
  }
  // The values are cut to 32 bits below. Without this test 0x100004000 would turn into 0x4000 and
  // pass the layout check.
  if (start > 0xFFFFFFFFull || *size > 0xFFFFFFFFull || rom_size > 0xFFFFFFFFull) {
    return refuse(p, sdk::msg::out_of_range);
  }
  // RAM and mapper regions keep an empty source list, as no image fills them.
  RomSources sources;
  if (*kind == MsxRegionKind::rom || *kind == MsxRegionKind::disk) {
    auto read = sdk::read_region_sources(element, p, 1);
    if (!read) {
      return pass(read);
    }
    sources = std::move(*read);
  }
  config.regions.push_back(MsxMemoryRegion{*kind, slot->slot, slot->subslot, slot->expanded,
                                           static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(*size),
                                           static_cast<std::uint32_t>(rom_size)});
  // Pushed together with the region, so that an index into regions finds its sources at the same
  // index here.
  config.region_sources.push_back(std::move(sources));
  return {};
}

// Elements are taken in list order, which is also the order in which cartridge slots are handed
// out and regions are compared. An empty list passes here and fails later for want of a system
// ROM.
Field<void> read_memory(const json& document, MsxConfig& config) {
  const json* memory = sdk::find_at(document, "/memory");
  if (memory == nullptr || !memory->is_array()) {
    return refuse("/memory", sdk::msg::not_list);
  }
  for (std::size_t i = 0; i < memory->size(); ++i) {
    if (auto read = read_memory_element(document, (*memory)[i], fmt::format("/memory/{}", i), config); !read) {
      return read;
    }
  }
  return {};
}

// One drive is assumed when the key is absent, and two is the limit. Storing a non-zero count is
// what makes check_layout demand a disk region and read_media accept "dsk". The philips kind must
// also be named in the params; the other kind needs no name.
Field<void> read_disk_chip(const json& document, std::size_t index, DiskInterfaceKind kind, MsxConfig& config) {
  auto drives = read_chip_params(document, index, "drives", 1, 1, 2);
  if (!drives) {
    return pass(drives);
  }
  config.drives = *drives;
  config.disk_interface = kind;
  if (kind == DiskInterfaceKind::philips) {
    const std::string pointer = fmt::format("/chips/{}/params/interface", index);
    const json* name = sdk::find_at(document, pointer);
    if (name == nullptr || !name->is_string() || name->get_ref<const std::string&>() != "philips") {
      return refuse(pointer, msg::disk_interface_name);
    }
  }
  return {};
}

// Applies one chip to the config. A type not matched here is no error and changes nothing; the
// sound chip is dealt with in read_chips.
Field<void> read_chip(const json& document, std::size_t index, const std::string& type, MsxConfig& config,
                      bool& video_found) {
  // The fallback doubles as the lower limit, so a chip can ask for more ports than its usual
  // count, up to 8, but not fewer. A value in between, such as 5, passes here and is refused by
  // check_layout.
  const auto ports = [&](std::uint32_t fallback, std::uint8_t& into) -> Field<void> {
    auto read = read_chip_params(document, index, "ports", fallback, fallback, 8);
    if (!read) {
      return pass(read);
    }
    into = static_cast<std::uint8_t>(*read);
    return {};
  };
  if (type == "tms9918a" || type == "tms9929a") {
    config.tms.pal = type == "tms9929a" ? 1 : 0;
    video_found = true;
    // The config's own value serves as the fallback, so an absent key leaves the saturation
    // unchanged.
    auto pr = read_chip_params(document, index, "saturation_pr", config.tms.saturation_pr, 0, 100);
    if (!pr) {
      return pass(pr);
    }
    auto pb = read_chip_params(document, index, "saturation_pb", config.tms.saturation_pb, 0, 100);
    if (!pb) {
      return pass(pb);
    }
    config.tms.saturation_pr = *pr;
    config.tms.saturation_pb = *pb;
    return ports(2, config.vdp_ports);
  }
  if (type == "v9938" || type == "v9958") {
    config.vdp_kind = 1;
    config.v99x8.v9958 = type == "v9958" ? 1 : 0;
    video_found = true;
    return ports(4, config.vdp_ports);
  }
  if (type == "i8255") {
    return ports(4, config.ppi_ports);
  }
  if (type == "wd2793") {
    return read_disk_chip(document, index, DiskInterfaceKind::philips, config);
  }
  if (type == "tc8566af") {
    return read_disk_chip(document, index, DiskInterfaceKind::tc8566af, config);
  }
  if (type == "rp5c01") {
    config.has_rp5c01 = 1;
  } else if (type == "ym2413") {
    config.has_ym2413 = 1;
  } else if (type == "reset-status") {
    config.has_reset_status = 1;
  }
  return {};
}

// The type of each chip that is an object; a type of another JSON kind is refused, and
// params that are not an object too, so that no chip key is read from something else.
Field<std::vector<std::string>> chip_types(const json& chips) {
  // One entry per chip, with an empty text for those that are not objects, so that an index here
  // still matches the chip's place in the JSON pointers.
  std::vector<std::string> types(chips.size());
  for (std::size_t i = 0; i < chips.size(); ++i) {
    const json& chip = chips[i];
    if (!chip.is_object()) {
      continue;
    }
    auto type = text_or_empty(chip, "type");
    if (!type) {
      return refuse(fmt::format("/chips/{}/type", i), sdk::msg::not_text);
    }
    const auto params = chip.find("params");
    if (params != chip.end() && !params->is_object()) {
      return refuse(fmt::format("/chips/{}/params", i), sdk::msg::not_object);
    }
    types[i] = std::move(*type);
  }
  return types;
}

// All types are checked before any chip is read, so the chip readers can count on params being an
// object wherever it is present.
Field<void> read_chips(const json& document, MsxConfig& config) {
  const json* chips = sdk::find_at(document, "/chips");
  if (chips == nullptr || !chips->is_array()) {
    return refuse("/chips", sdk::msg::not_list);
  }
  auto types = chip_types(*chips);
  if (!types) {
    return pass(types);
  }
  bool video_found = false;
  for (std::size_t i = 0; i < types->size(); ++i) {
    if (auto read = read_chip(document, i, (*types)[i], config, video_found); !read) {
      return read;
    }
  }
  if (!video_found) {
    return refuse("/chips", msg::video_chip_missing);
  }
  auto psg = sdk::read_sound_chip_params(document, 2);
  if (!psg) {
    return pass(psg);
  }
  // The test for a value must come first, as the others look inside it. A missing sound chip, an
  // AY-3-8912, a divider other than 2 or stereo output all get the same refusal.
  if (!psg->has_value() || (*psg)->is_ay_3_8912 || (*psg)->clock_divider != 2 ||
      (*psg)->stereo != sdk::StereoMode::mono) {
    return refuse("/chips", msg::sound_chip);
  }
  // On MSX machines the keyboard layout is reported through the sound chip's input port, and the
  // flag is found among that chip's params.
  bool jis = false;
  for (std::size_t i = 0; i < types->size(); ++i) {
    if ((*types)[i] == "ym2149" || (*types)[i] == "ay-3-8910") {
      if (auto read = sdk::read_bool(document, fmt::format("/chips/{}/params/jis_keyboard", i), jis); !read) {
        return read;
      }
    }
  }
  config.jis_keyboard = jis ? 1 : 0;
  return {};
}

// The key may be absent; if present it must be 1. Nothing is stored, as there is no choice to
// keep.
Field<void> read_audio(const json& document) {
  constexpr std::string_view pointer = "/audio/channels";
  if (sdk::find_at(document, pointer) == nullptr) {
    return {};
  }
  const auto channels = sdk::read_unsigned(document, pointer);
  if (!channels || *channels != 1) {
    return refuse(pointer, msg::mono_only);
  }
  return {};
}

// An absent text leaves the lines as they are, so an unset boot text stays empty and types
// nothing. A text with a character the keyboard lacks is refused when the definition is read, not
// when a tape is loaded.
Field<void> read_boot_lines(const json& document, std::string_view pointer, const KeyboardLayout& layout,
                            std::vector<KeyLine>& lines) {
  auto text = sdk::read_text(document, pointer);
  if (!text) {
    return pass(text);
  }
  if (!text->has_value()) {
    return {};
  }
  auto split = split_text_lines(**text, layout);
  if (!split) {
    return refuse(pointer, split.error());
  }
  lines = std::move(*split);
  return {};
}

// The text is stored with its placeholder, because load_content puts in the real file name once a
// disk is known. To test it now, a sample name takes that place. This proves the fixed part can be
// typed, but a real name may still fail, which load_content handles.
Field<void> read_disk_boot(const json& document, std::string_view pointer, const KeyboardLayout& layout,
                           std::string& into) {
  auto text = sdk::read_text(document, pointer);
  if (!text) {
    return pass(text);
  }
  if (!text->has_value()) {
    return {};
  }
  constexpr std::string_view placeholder = "{name}";
  std::string sample = **text;
  const std::size_t at = sample.find(placeholder);
  if (at == std::string::npos) {
    return refuse(pointer, msg::name_placeholder_missing);
  }
  sample.replace(at, placeholder.size(), "GAME.BAS");
  if (auto split = split_text_lines(sample, layout); !split) {
    return refuse(pointer, split.error());
  }
  into = std::move(**text);
  return {};
}

}  // namespace

// The fallback is returned without a range check, so callers must pass one that suits them. A
// present value is checked before the cast, and the 32-bit maximum guarantees that it fits.
Field<std::uint32_t> read_chip_params(const json& document, std::size_t chip, std::string_view key,
                                      std::uint32_t fallback, std::uint32_t minimum, std::uint32_t maximum) {
  const std::string pointer = fmt::format("/chips/{}/params/{}", chip, key);
  if (sdk::find_at(document, pointer) == nullptr) {
    return fallback;
  }
  const auto value = sdk::read_unsigned(document, pointer);
  if (!value || *value < minimum || *value > maximum) {
    return refuse(pointer, fmt::format(msg::chip_range, minimum, maximum));
  }
  return static_cast<std::uint32_t>(*value);
}

// Needs the cartridge slots and the drive count, so it must run after read_memory and read_chips.
Field<void> read_media(const json& document, MsxConfig& config) {
  auto extensions = sdk::read_media_extensions(document, media::msx_tape_formats);
  if (!extensions) {
    return pass(extensions);
  }
  config.tape_extensions = std::move(extensions->tape);
  const bool has_cartridge_slot = config.cartridge_slots[0].present != 0;
  for (std::string& extension : extensions->other) {
    // Whether an extension is usable depends on the machine: "rom" without a cartridge slot, or
    // "dsk" without a drive, goes to the unsupported list. load_content can then tell a known
    // format it cannot take from a file it does not recognize.
    const bool cartridge = extension == "rom" || extension == "mx1" || extension == "mx2";
    if (cartridge && has_cartridge_slot) {
      config.cartridge_extensions.push_back(std::move(extension));
    } else if (extension == "dsk" && config.drives != 0) {
      config.disk_extensions.push_back(std::move(extension));
    } else {
      config.unsupported_extensions.push_back(std::move(extension));
    }
  }
  return sdk::read_media_flags(document, config);
}

// The keyboard is dereferenced at once; check_layout has refused a null one by the time
// read_definition gets here.
Field<void> read_boot(const json& document, MsxConfig& config) {
  const KeyboardLayout& layout = *config.keyboard;
  for (auto [pointer, lines] :
       {std::pair<std::string_view, std::vector<KeyLine>*>{"/boot/tape/basic", &config.boot_tape_basic},
        {"/boot/tape/ascii", &config.boot_tape_ascii},
        {"/boot/tape/binary", &config.boot_tape_binary}}) {
    if (auto read = read_boot_lines(document, pointer, layout, *lines); !read) {
      return read;
    }
  }
  if (auto read = read_disk_boot(document, "/boot/disk/basic", layout, config.boot_disk_basic); !read) {
    return read;
  }
  return read_disk_boot(document, "/boot/disk/binary", layout, config.boot_disk_binary);
}

// Cuts a text into lines and turns each into key presses. The first line that cannot be typed
// fails the whole text, so callers never get part of it. An empty text gives no lines and no
// error.
std::expected<std::vector<KeyLine>, std::string> split_text_lines(std::string_view text, const KeyboardLayout& layout) {
  std::vector<KeyLine> lines;
  while (!text.empty()) {
    // Each piece keeps its newline. "AB\nCD" first gives min(2, 4) + 1 = 3 characters; then "CD"
    // has no newline, so npos loses to size - 1 and the end is 2, the whole rest. The loop
    // condition keeps size - 1 from wrapping.
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    auto presses = parse_typed_text(text.substr(0, end), layout, {});
    if (!presses) {
      return std::unexpected(std::move(presses.error()));
    }
    lines.push_back(hold_keys(*presses, 3, 3));
    text.remove_prefix(end);
  }
  return lines;
}

// The config is returned only when every section was accepted; a failure drops what was read so
// far.
Field<MsxConfig> read_definition(const json& document) {
  MsxConfig config;
  if (auto cpu = sdk::read_cpu(document, cpu_clock); !cpu) {
    return pass(cpu);
  }
  if (auto memory = read_memory(document, config); !memory) {
    return pass(memory);
  }
  if (auto chips = read_chips(document, config); !chips) {
    return pass(chips);
  }
  auto keyboard = sdk::read_keyboard_layout(document);
  if (!keyboard) {
    return pass(keyboard);
  }
  config.keyboard = *keyboard;
  // This has to follow the memory, chips and keyboard, since it compares them with each other. Its
  // errors point at the root because a broken rule may involve several sections.
  if (auto broken = check_layout(config)) {
    return refuse("/", *broken);
  }
  // The expected width follows the video chip that read_chips found, 576 for kind 1 and 288
  // otherwise.
  auto aspect = sdk::read_video_size(document, config.vdp_kind == 1 ? v99x8_width : tms_width, picture_height);
  if (!aspect) {
    return pass(aspect);
  }
  config.pixel_aspect = *aspect;
  if (auto audio = read_audio(document); !audio) {
    return pass(audio);
  }
  if (auto media = read_media(document, config); !media) {
    return pass(media);
  }
  auto input = sdk::read_input_map(document);
  if (!input) {
    return pass(input);
  }
  config.input = std::move(*input);
  if (auto boot = read_boot(document, config); !boot) {
    return pass(boot);
  }
  return config;
}

}  // namespace plena::cores::msx
