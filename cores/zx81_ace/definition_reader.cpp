/*
 * Turns a parsed JSON definition into the filled config record of a ZX81 or a Jupiter Ace. Both
 * readers go through CPU, ROM, RAM, borders, keyboard layout and the record's own check, then a
 * shared tail, then the boot keys. The first failure returns at once, so a caller gets a complete
 * config or an error. Two orders matter: the borders must be settled before the picture size is
 * read, and the layout must be known before key texts are parsed.
 */
#include "cores/zx81_ace/definition_reader.hpp"

#include <utility>

#include <fmt/format.h>

#include "cores/zx81_ace/zx81_ace_messages.hpp"
#include "devices/boot_keys.hpp"
#include "media/tape_formats.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::zx81_ace {
namespace {

using nlohmann::json;
using sdk::definition_error;

constexpr std::uint32_t cpu_clock = 3'250'000;

// The ROM region: 8 KB at 0, its sources read for the given number of banks.
sdk::Field<sdk::BankSources> read_rom_region(const json& document, std::uint64_t banks) {
  const auto rom = sdk::read_memory_regions(document, "rom");
  if (!rom) return std::unexpected(rom.error());
  if (rom->start != 0 || rom->size != 0x2000)
    return std::unexpected(definition_error(rom->pointer, msg::rom_placement));
  // The result is dereferenced without a null test, which relies on rom->pointer naming an entry
  // of this same document.
  const json* entry = sdk::find_at(document, rom->pointer);
  return sdk::read_region_sources(*entry, rom->pointer, banks);
}

// Starting from the config's current values keeps its default borders when the definition gives
// none. The order left, right, top, bottom must match set_borders and the sides in
// read_display_chips.
template <class Config>
std::array<std::uint32_t, 4> borders_of(const Config& config) {
  return {config.border_left, config.border_right, config.border_top, config.border_bottom};
}

template <class Config>
void set_borders(Config& config, const std::array<std::uint32_t, 4>& borders) {
  config.border_left = borders[0];
  config.border_right = borders[1];
  config.border_top = borders[2];
  config.border_bottom = borders[3];
}

// The steps both readers share after their own checks: picture, sound, media, input and
// tape flags, in that order.
template <class Config>
sdk::Field<sdk::MediaExtensions> read_common_tail(const json& document, Config& config,
                                                  std::span<const media::TapeFormat> tape_table) {
  // The picture is the 256 x 192 display area plus the borders, so set_borders must have run
  // before. Borders of 32 left and right and 24 above and below give 320 x 240.
  const auto aspect = sdk::read_video_size(document, 256 + config.border_left + config.border_right,
                                           192 + config.border_top + config.border_bottom);
  if (!aspect) return std::unexpected(aspect.error());
  config.aspect_ratio = *aspect;
  // Nothing is stored from the audio part; it is read only to refuse a wrong channel count.
  if (auto audio = read_mono_audio(document); !audio) return std::unexpected(audio.error());
  auto extensions = sdk::read_media_extensions(document, tape_table);
  if (!extensions) return std::unexpected(extensions.error());
  auto input = sdk::read_input_map(document);
  if (!input) return std::unexpected(input.error());
  config.input_map = std::move(*input);
  const auto flags = sdk::read_tape_flags(document);
  if (!flags) return std::unexpected(flags.error());
  config.fast_load = flags->fast_load;
  config.auto_play = flags->auto_play;
  config.tape_sound = flags->sound;
  // Handed back instead of stored, because the ZX81 reader moves the other list whole while the
  // Ace reader splits it.
  return extensions;
}

}  // namespace

sdk::Field<void> read_display_chips(const json& document, std::string_view chip_type,
                                    std::array<std::uint32_t, 4>& borders) {
  const json* chips = sdk::find_at(document, "/chips");
  if (chips == nullptr || !chips->is_array()) return std::unexpected(definition_error("/chips", msg::chips_not_list));
  for (std::size_t i = 0; i < chips->size(); ++i) {
    const json& chip = (*chips)[i];
    // Entries that are not objects, or whose type is missing or not a string, are passed over and
    // not refused.
    if (!chip.is_object()) continue;
    const auto type = chip.find("type");
    if (type == chip.end() || !type->is_string() || type->get_ref<const std::string&>() != chip_type) continue;
    // The chip's index goes into the pointer, so an error names the exact entry, such as
    // /chips/2/params/border/left.
    const std::string border = fmt::format("/chips/{}/params/border", i);
    if (sdk::find_at(document, border) == nullptr) return {};
    constexpr std::array<std::string_view, 4> sides = {"/left", "/right", "/top", "/bottom"};
    for (std::size_t side = 0; side < sides.size(); ++side) {
      const auto value = sdk::check_range(document, border + std::string(sides[side]));
      if (!value) return std::unexpected(value.error());
      // A later side can still fail after earlier ones are written. Both readers then return
      // without calling set_borders, so their config never takes a half-read set.
      borders[side] = *value;
    }
    return {};
  }
  // Reached when no entry matched, an empty list included.
  return std::unexpected(definition_error("/chips", fmt::format(fmt::runtime(msg::chip_missing), chip_type)));
}

sdk::Field<void> read_mono_audio(const json& document) {
  constexpr std::string_view pointer = "/audio/channels";
  // A definition that does not mention channels passes; one that does must say 1.
  if (sdk::find_at(document, pointer) == nullptr) return {};
  const auto channels = sdk::check_range(document, pointer);
  if (!channels) return std::unexpected(channels.error());
  if (*channels != 1) return std::unexpected(definition_error(pointer, msg::mono_only));
  return {};
}

std::expected<std::vector<KeyPress>, std::string> parse_key_names(std::string_view text, std::string_view name,
                                                                  const KeyboardLayout& layout) {
  std::string filled(text);
  constexpr std::string_view token = "{name}";
  // The name goes in before parsing, so it passes through parse_typed_text too, and a name that
  // parser refuses fails the whole text. A text without the token goes on unchanged.
  if (const auto at = filled.find(token); at != std::string::npos) filled.replace(at, token.size(), name);
  auto keys = parse_typed_text(filled, layout, {});
  if (!keys) return std::unexpected(std::move(keys.error()));
  return hold_keys(*keys, 4, 3);
}

std::expected<void, std::string> check_zx81_definition(const Zx81Config& config) {
  const std::uint64_t size = config.ram_size;
  // A power of two has a single bit set, so size & (size - 1) is 0: 2048 & 2047 gives 0 and
  // passes, 3072 & 3071 gives 2048 and fails. The lower bound also stops 0, which the bit test
  // alone would let through.
  if (size < 1024 || size > 16384 || (size & (size - 1)) != 0) {
    return std::unexpected(fmt::format(fmt::runtime(msg::zx81_ram_rule), size));
  }
  // The TV picture is 416 x 320 with the display area at column 88, line 56.
  if (config.border_left > 88 || config.border_top > 56 || config.border_right > 72 || config.border_bottom > 72) {
    // The limits are the room around the 256 x 192 display area: 416 - 88 - 256 = 72 columns on
    // the right and 320 - 56 - 192 = 72 lines below.
    return std::unexpected(std::string(msg::zx81_border_rule));
  }
  // read_zx81_definition dereferences the layout after this check, so a null one has to stop here.
  if (config.keyboard_layout == nullptr) return std::unexpected(std::string(msg::layout_missing));
  return {};
}

std::expected<void, std::string> check_ace_definition(const AceConfig& config) {
  const std::uint64_t pack = config.pack_size;
  // No pack, or one of 16, 32 or 48 KB.
  if (pack != 0 && pack != 0x4000 && pack != 0x8000 && pack != 0xC000) {
    return std::unexpected(fmt::format(fmt::runtime(msg::ace_pack_rule), pack));
  }
  // The TV picture is 416 x 312 with the display area at column 75, line 56.
  if (config.border_left > 75 || config.border_top > 56 || config.border_right > 85 || config.border_bottom > 64) {
    // As on the ZX81, the limits are the room left over: 416 - 75 - 256 = 85 columns on the right
    // and 312 - 56 - 192 = 64 lines below.
    return std::unexpected(std::string(msg::ace_border_rule));
  }
  if (config.keyboard_layout == nullptr) return std::unexpected(std::string(msg::layout_missing));
  return {};
}

sdk::Field<Zx81Config> read_zx81_definition(const json& document) {
  Zx81Config config;
  if (auto cpu = sdk::read_cpu(document, cpu_clock); !cpu) return std::unexpected(cpu.error());
  auto rom = read_rom_region(document, 1);
  if (!rom) return std::unexpected(rom.error());
  config.rom_sources = std::move(*rom);

  const auto ram = sdk::read_memory_regions(document, "ram");
  if (!ram) return std::unexpected(ram.error());
  if (ram->start != 0x4000) return std::unexpected(definition_error(ram->pointer + "/start", msg::zx81_ram_start));
  // Only the upper limit is tested here, which keeps the RAM within 0x4000 to 0x7FFF. Sizes that
  // are too small or not a power of two are left to check_zx81_definition.
  if (ram->size > 0x4000) return std::unexpected(definition_error(ram->pointer + "/size", msg::zx81_ram_size));
  config.ram_size = ram->size;

  auto borders = borders_of(config);
  if (auto chips = read_display_chips(document, "ula-zx81", borders); !chips) return std::unexpected(chips.error());
  set_borders(config, borders);
  const auto layout = sdk::read_keyboard_layout(document);
  if (!layout) return std::unexpected(layout.error());
  config.keyboard_layout = *layout;
  // The check reads the RAM size, the borders and the layout, so it comes after all three are in
  // the config.
  if (auto check = check_zx81_definition(config); !check) {
    return std::unexpected(definition_error("/memory", check.error()));
  }

  auto extensions = read_common_tail(document, config, media::sinclair_tape_formats);
  if (!extensions) return std::unexpected(extensions.error());
  config.tape_extensions = std::move(extensions->tape);
  config.other_extensions = std::move(extensions->other);

  auto keys = sdk::read_boot_keys(document, "/boot/tape/keys", *config.keyboard_layout, 3, 6);
  if (!keys) return std::unexpected(keys.error());
  config.boot_tape_keys = std::move(*keys);
  return config;
}

sdk::Field<AceConfig> read_ace_definition(const json& document) {
  AceConfig config;
  if (auto cpu = sdk::read_cpu(document, cpu_clock); !cpu) return std::unexpected(cpu.error());
  auto rom = read_rom_region(document, 2);
  if (!rom) return std::unexpected(rom.error());
  config.rom_sources = std::move(*rom);

  const auto ram = sdk::read_memory_regions(document, "ram");
  if (!ram) return std::unexpected(ram.error());
  if (ram->start != 0x3C00) return std::unexpected(definition_error(ram->pointer + "/start", msg::ace_ram_start));
  // The smallest size is the 1 KB the machine has without a pack. The largest adds a 48 KB pack,
  // and 0x3C00 + 0xC400 = 0x10000 ends exactly at the top of the address space.
  if (ram->size < 0x0400 || ram->size > 0xC400) {
    return std::unexpected(definition_error(ram->pointer + "/size", msg::ace_ram_size));
  }
  // The range test above keeps this from going below zero. A size of 0x4400 gives a 0x4000 pack;
  // 0x1400 gives 0x1000, which check_ace_definition refuses.
  config.pack_size = ram->size - 0x0400;

  auto borders = borders_of(config);
  if (auto chips = read_display_chips(document, "video-ace", borders); !chips) return std::unexpected(chips.error());
  set_borders(config, borders);
  const auto layout = sdk::read_keyboard_layout(document);
  if (!layout) return std::unexpected(layout.error());
  config.keyboard_layout = *layout;
  if (auto check = check_ace_definition(config); !check) {
    return std::unexpected(definition_error("/memory", check.error()));
  }

  auto extensions = read_common_tail(document, config, media::ace_tape_formats);
  if (!extensions) return std::unexpected(extensions.error());
  config.tape_extensions = std::move(extensions->tape);
  // The "ace" extension gets a list of its own; the rest keep their order in other_extensions.
  for (std::string& extension : extensions->other) {
    (extension == "ace" ? config.ace_extensions : config.other_extensions).push_back(std::move(extension));
  }

  constexpr std::string_view tape_keys = "/boot/tape/keys";
  auto text = sdk::read_text(document, tape_keys);
  if (!text) return std::unexpected(text.error());
  if (*text) {
    // A trial run: the parsed keys are dropped, and only a failure matters. What the config keeps
    // is the text itself with any {name} still in it, so a name can be filled in through
    // parse_key_names.
    if (auto keys = parse_key_names(**text, "", *config.keyboard_layout); !keys) {
      return std::unexpected(definition_error(tape_keys, keys.error()));
    }
    config.boot_tape_text = std::move(**text);
  }
  auto keys = sdk::read_boot_keys(document, "/boot/snapshot/keys", *config.keyboard_layout, 4, 3);
  if (!keys) return std::unexpected(keys.error());
  config.boot_snapshot_keys = std::move(*keys);
  return config;
}

}  // namespace plena::cores::zx81_ace
