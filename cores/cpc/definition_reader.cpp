/*
 * Turns a machine's JSON definition into a CpcConfig, stopping at the first value that does not
 * fit and returning an error that points at it. read_definition drives the other readers, and each
 * fills its own part of the one config. Their order matters: the ASIC flag picks the memory layout
 * and the default CRTC type, the chips settle whether disk files and the disk ROM are wanted, and
 * the keyboard layout has to be set before boot texts can be split into keys.
 */
#include "cores/cpc/definition_reader.hpp"

#include <array>

#include <fmt/format.h>

#include "cores/cpc/cpc_messages.hpp"
#include "devices/boot_keys.hpp"
#include "media/tape_formats.hpp"
#include "sdk/chip_fields.hpp"
#include "sdk/input_map.hpp"
#include "sdk/messages.hpp"

namespace plena::cores::cpc {

namespace {

using nlohmann::json;
using sdk::pass;
using sdk::refuse;

// The unit of both the cartridge and the AMSDOS ROM, 16 KB; the largest cartridge is 32 of these.
constexpr std::uint64_t bank_size = 0x4000;
constexpr std::uint64_t max_cartridge = 0x80000;
constexpr std::uint32_t cpc_clock_hz = 4'000'000;

// An entry that is not an object, or whose "region" is missing or not a string, simply does not
// match. The is_string test has to come before get_ref, which throws on another type.
bool region_is(const json& element, std::string_view name) {
  if (!element.is_object()) {
    return false;
  }
  const auto found = element.find("region");
  return found != element.end() && found->is_string() && found->get_ref<const std::string&>() == name;
}

// The first "/memory" element of the region, whatever its start.
std::optional<MemoryRegion> first_region(const json& memory, std::string_view name) {
  for (std::size_t i = 0; i < memory.size(); ++i) {
    if (region_is(memory[i], name)) {
      // The entry points into the caller's document, so the document must outlive the result.
      return MemoryRegion{fmt::format("/memory/{}", i), &memory[i]};
    }
  }
  return std::nullopt;
}

// For machines with the ASIC. The cartridge may be left out, which leaves its sources and size in
// the config untouched, but a "rom" region is refused either way.
Field<void> read_cartridge_region(const json& document, const json& memory, CpcConfig& config) {
  if (const auto cartridge = first_region(memory, "cartridge")) {
    auto start = sdk::read_unsigned(document, cartridge->pointer + "/start");
    if (!start) {
      return pass(start);
    }
    auto size = sdk::read_unsigned(document, cartridge->pointer + "/size");
    if (!size) {
      return pass(size);
    }
    // Whole 16 KB banks from address 0, up to 0x80000: a size of 0x20000 passes as 8 banks, while
    // 0x6000 leaves a remainder of 0x2000 and is refused.
    if (*start != 0 || *size == 0 || *size > max_cartridge || *size % bank_size != 0) {
      return refuse(cartridge->pointer, msg::cartridge_region);
    }
    auto sources = sdk::read_region_sources(*cartridge->entry, cartridge->pointer, 1);
    if (!sources) {
      return pass(sources);
    }
    config.cartridge_rom_sources = std::move(*sources);
    config.cartridge_size = *size;
  }
  if (first_region(memory, "rom")) {
    return refuse("/memory", msg::asic_has_no_rom);
  }
  return {};
}

Field<void> read_rom_regions(const json& document, CpcConfig& config) {
  // The two ROMs share the region name "rom" and are told apart by their start address alone, 0
  // here and 0xC000 below, so their order in the list does not matter.
  const auto system = read_memory_region(document, "rom", 0);
  if (!system) {
    return refuse("/memory", msg::system_rom_missing);
  }
  auto size = sdk::read_unsigned(document, system->pointer + "/size");
  if (!size) {
    return pass(size);
  }
  if (*size != 0x8000) {
    return refuse(system->pointer + "/size", msg::system_rom_size);
  }
  auto sources = sdk::read_region_sources(*system->entry, system->pointer, 2);
  if (!sources) {
    return pass(sources);
  }
  config.system_rom_sources = std::move(*sources);
  const auto amsdos = read_memory_region(document, "rom", 0xC000);
  // A machine without this ROM is accepted for now. Whether it needs one depends on the disk
  // controller, which is known only once the chips are read, so read_definition checks that
  // afterwards.
  if (!amsdos) {
    return {};
  }
  auto number = sdk::read_unsigned(document, amsdos->pointer + "/rom_number");
  if (!number) {
    return pass(number);
  }
  if (*number != 7) {
    return refuse(amsdos->pointer + "/rom_number", msg::amsdos_rom_number);
  }
  auto amsdos_size = sdk::read_unsigned(document, amsdos->pointer + "/size");
  if (!amsdos_size) {
    return pass(amsdos_size);
  }
  if (*amsdos_size != bank_size) {
    return refuse(amsdos->pointer + "/size", msg::must_be_0x4000);
  }
  auto amsdos_sources = sdk::read_region_sources(*amsdos->entry, amsdos->pointer, 1);
  if (!amsdos_sources) {
    return pass(amsdos_sources);
  }
  config.amsdos_rom_sources = std::move(*amsdos_sources);
  return {};
}

// Relies on has_asic being set already, and sets has_fdc and ay_stereo, which read_media,
// read_audio_channels and read_definition look at later.
Field<void> read_chips(const json& document, CpcConfig& config) {
  const json* chips = sdk::find_at(document, "/chips");
  if (chips == nullptr || !chips->is_array()) {
    return refuse("/chips", sdk::msg::not_list);
  }
  auto crtc = read_chip_params(document, "mc6845", "crtc_type", config.has_asic ? 3 : 1, 3);
  if (!crtc) {
    return pass(crtc);
  }
  config.crtc_type = static_cast<std::uint8_t>(*crtc);
  auto manufacturer = read_chip_params(document, "i8255", "manufacturer", 7, 7);
  if (!manufacturer) {
    return pass(manufacturer);
  }
  config.manufacturer = static_cast<std::uint8_t>(*manufacturer);
  auto refresh = read_chip_params(document, "i8255", "refresh_hz", 50, 60);
  if (!refresh) {
    return pass(refresh);
  }
  // The maximum of 60 passed above still lets through values such as 55, so the two valid rates
  // are tested by name.
  if (*refresh != 50 && *refresh != 60) {
    return refuse("/chips", msg::refresh_rate);
  }
  config.refresh_50hz = *refresh == 50;
  auto sound = sdk::read_sound_chip_params(document, 4);
  if (!sound) {
    return pass(sound);
  }
  // The sound chip is required, and has_value() is tested first so that the divider is read only
  // when there is a chip.
  if (!sound->has_value() || (*sound)->clock_divider != 4) {
    return refuse("/chips", msg::sound_chip);
  }
  config.ay_stereo = static_cast<std::uint8_t>((*sound)->stereo);
  auto disk = sdk::read_chip_flags(document);
  if (!disk) {
    return pass(disk);
  }
  if (disk->has_value()) {
    config.has_fdc = true;
    const sdk::DriveGeometry& drive_b = (*disk)->drive_b;
    // Sides and tracks are forced to 0 when drive B is not fitted, so figures given for an absent
    // drive do not reach the config.
    config.drive_b_present = drive_b.fitted;
    config.drive_b_sides = drive_b.fitted ? drive_b.sides : 0;
    config.drive_b_cylinders = drive_b.fitted ? drive_b.tracks : 0;
  }
  return {};
}

Field<void> read_audio_channels(const json& document, const CpcConfig& config) {
  if (sdk::find_at(document, "/audio/channels") == nullptr) {
    return {};
  }
  auto channels = sdk::check_range(document, "/audio/channels");
  if (!channels) {
    return pass(channels);
  }
  // Mono (0) wants one channel and any stereo setting wants two, so read_chips must have run
  // before this. A definition that gives no channel count is accepted.
  const std::uint32_t expected = config.ay_stereo == 0 ? 1 : 2;
  if (*channels != expected) {
    return refuse("/audio/channels", fmt::format(msg::audio_channels, expected));
  }
  return {};
}

// A boot text at the pointer, as held keys; absent gives nothing.
Field<std::optional<std::vector<KeyPress>>> boot_text(const json& document, std::string_view pointer,
                                                      std::string_view replace_name, const KeyboardLayout& layout,
                                                      std::string* raw) {
  auto text = sdk::read_text(document, pointer);
  if (!text) {
    return pass(text);
  }
  if (!text->has_value()) {
    return std::optional<std::vector<KeyPress>>();
  }
  std::string typed = **text;
  // An empty replace_name means the text has no placeholder to fill. Otherwise "{name}" must be
  // there, and only its first occurrence, 6 characters long, is replaced: RUN"{name} is split as
  // RUN"DISC.
  if (!replace_name.empty()) {
    const std::size_t at = typed.find("{name}");
    if (at == std::string::npos) {
      return refuse(pointer, msg::disk_keys_without_name);
    }
    typed.replace(at, 6, replace_name);
  }
  auto keys = split_boot_keys(typed, layout);
  if (!keys) {
    return refuse(pointer, keys.error());
  }
  // The raw text is handed out only once the split has succeeded, and still holds "{name}",
  // because the replacement was made in the copy.
  if (raw != nullptr) {
    *raw = std::move(**text);
  }
  return std::optional<std::vector<KeyPress>>(std::move(*keys));
}

}  // namespace

std::optional<MemoryRegion> read_memory_region(const json& document, std::string_view region, std::uint64_t start) {
  const json* memory = sdk::find_at(document, "/memory");
  if (memory == nullptr || !memory->is_array()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < memory->size(); ++i) {
    const json& element = (*memory)[i];
    if (!region_is(element, region) || !element.contains("start")) {
      continue;
    }
    const std::string pointer = fmt::format("/memory/{}", i);
    const auto value = sdk::read_unsigned(document, pointer + "/start");
    // An entry whose start cannot be read is passed over, not reported, so the caller sees the
    // region as absent.
    if (value && *value == start) {
      return MemoryRegion{pointer, &element};
    }
  }
  return std::nullopt;
}

Field<void> read_memory(const json& document, CpcConfig& config) {
  const json* memory = sdk::find_at(document, "/memory");
  if (memory == nullptr || !memory->is_array()) {
    return refuse("/memory", sdk::msg::not_list);
  }
  const auto ram = first_region(*memory, "ram");
  if (!ram) {
    return refuse("/memory", msg::ram_missing);
  }
  auto start = sdk::read_unsigned(document, ram->pointer + "/start");
  if (!start) {
    return pass(start);
  }
  auto size = sdk::read_unsigned(document, ram->pointer + "/size");
  if (!size) {
    return pass(size);
  }
  // RAM comes in whole blocks of 64 KB. Refusing a size of 0 also keeps the subtraction below from
  // wrapping round.
  if (*start != 0 || *size == 0 || *size % 0x10000 != 0) {
    return refuse(ram->pointer, msg::ram_region);
  }
  // Counts the 64 KB blocks beyond the first: 0x10000 gives 0 and 0x20000 gives 1.
  config.ram_extra_banks = *size / 0x10000 - 1;
  return {};
}

Field<std::uint64_t> read_chip_params(const json& document, std::string_view chip_type, std::string_view name,
                                      std::uint64_t default_value, std::uint64_t maximum) {
  const std::array<std::string_view, 1> types{chip_type};
  auto chip = sdk::find_chip(document, types);
  if (!chip) {
    return pass(chip);
  }
  // The default is returned as it is, without being compared with the maximum.
  if (!chip->has_value() || (*chip)->params == nullptr || !(*chip)->params->contains(name)) {
    return default_value;
  }
  const std::string pointer = fmt::format("{}/params/{}", (*chip)->pointer, name);
  auto value = sdk::read_unsigned(document, pointer);
  if (!value) {
    return pass(value);
  }
  if (*value > maximum) {
    return refuse(pointer, fmt::format(msg::param_range, maximum));
  }
  return *value;
}

Field<void> read_media(const json& document, CpcConfig& config) {
  auto extensions = sdk::read_media_extensions(document, media::cpc_tape_formats);
  if (!extensions) {
    return pass(extensions);
  }
  config.tape_extensions = std::move(extensions->tape);
  config.tape_supported = !config.tape_extensions.empty();
  // Each extension goes to the list of the hardware that can take it. One whose hardware is
  // missing is not refused: "dsk" without a disk controller, or "cpr" without the ASIC, ends up
  // among the others. This needs has_asic and has_fdc to be final.
  for (std::string& extension : extensions->other) {
    if (extension == "sna") {
      config.snapshot_extensions.push_back(std::move(extension));
    } else if (extension == "cpr" && config.has_asic) {
      config.cartridge_extensions.push_back(std::move(extension));
    } else if ((extension == "dsk" || extension == "trd" || extension == "scl") && config.has_fdc) {
      config.disk_extensions.push_back(std::move(extension));
    } else {
      config.other_extensions.push_back(std::move(extension));
    }
  }
  return sdk::read_media_flags(document, config);
}

Field<void> read_boot(const json& document, CpcConfig& config) {
  // The layout is dereferenced unchecked, so it must be set before this is called.
  const KeyboardLayout& layout = *config.keyboard_layout;
  auto tape = boot_text(document, "/boot/tape/keys", {}, layout, nullptr);
  if (!tape) {
    return pass(tape);
  }
  if (tape->has_value()) {
    config.tape_boot_keys = std::move(**tape);
  }
  // The keys split with DISC as the name only prove that the text can be typed; they are then
  // dropped, and the config keeps the raw text with its placeholder.
  auto disk = boot_text(document, "/boot/disk/keys", "DISC", layout, &config.disk_boot_text);
  if (!disk) {
    return pass(disk);
  }
  auto cpm = sdk::read_boot_keys(document, "/boot/disk/cpm", layout, 2, 2);
  if (!cpm) {
    return pass(cpm);
  }
  config.cpm_boot_keys = std::move(*cpm);
  auto menu = boot_text(document, "/boot/menu/keys", {}, layout, nullptr);
  if (!menu) {
    return pass(menu);
  }
  // Without a menu text the frame count is not looked at, so a count on its own has no effect.
  if (!menu->has_value()) {
    return {};
  }
  config.menu_boot_keys = std::move(**menu);
  if (sdk::find_at(document, "/boot/menu/frames") != nullptr) {
    auto frames = sdk::check_range(document, "/boot/menu/frames");
    if (!frames) {
      return pass(frames);
    }
    config.menu_boot_frames = *frames;
  }
  return {};
}

Field<CpcConfig> read_definition(const json& document) {
  CpcConfig config;
  if (auto cpu = sdk::read_cpu(document, cpc_clock_hz); !cpu) {
    return pass(cpu);
  }
  // Looks for the ASIC ahead of everything that depends on it. A "/chips" that is not a list is
  // passed over here and refused by read_chips.
  if (const json* chips = sdk::find_at(document, "/chips"); chips != nullptr && chips->is_array()) {
    for (const json& chip : *chips) {
      // contains() guards the lookup, since operator[] on a const object requires the key to
      // exist.
      config.has_asic = config.has_asic || (chip.is_object() && chip.contains("type") && chip["type"] == "asic");
    }
  }
  const json* memory = sdk::find_at(document, "/memory");
  // read_cartridge_region indexes this list without checking it, so its type is settled here.
  if (memory == nullptr || !memory->is_array()) {
    return refuse("/memory", sdk::msg::not_list);
  }
  auto roms = config.has_asic ? read_cartridge_region(document, *memory, config) : read_rom_regions(document, config);
  if (!roms) {
    return pass(roms);
  }
  if (auto ram = read_memory(document, config); !ram) {
    return pass(ram);
  }
  if (auto chips = read_chips(document, config); !chips) {
    return pass(chips);
  }
  // Left until both the ROMs and the chips are known. ASIC machines are exempt, as they may not
  // have a "rom" region at all.
  if (!config.has_asic && config.has_fdc && config.amsdos_rom_sources.empty()) {
    return refuse("/memory", msg::disk_needs_amsdos);
  }
  auto layout = sdk::read_keyboard_layout(document);
  if (!layout) {
    return pass(layout);
  }
  config.keyboard_layout = *layout;
  // Sees only the ROMs, RAM, chips and layout; the values read further down are still at their
  // defaults. The refusal points at "/" because the fault lies in how values combine, not in one
  // of them.
  if (const auto fault = check_definition(config)) {
    return refuse("/", *fault);
  }
  auto aspect = sdk::read_video_size(document, 768, 272);
  if (!aspect) {
    return pass(aspect);
  }
  config.aspect_ratio = *aspect;
  if (auto channels = read_audio_channels(document, config); !channels) {
    return pass(channels);
  }
  if (auto media = read_media(document, config); !media) {
    return pass(media);
  }
  auto input = sdk::read_input_map(document);
  if (!input) {
    return pass(input);
  }
  config.input_map = std::move(*input);
  if (auto boot = read_boot(document, config); !boot) {
    return pass(boot);
  }
  return config;
}

}  // namespace plena::cores::cpc
