/*
 * Turns a JSON machine definition into a SpectrumConfig, checking values on the way and stopping
 * at the first refusal, which carries the JSON pointer of the offending place and a message.
 * read_definition drives the work: it hands one config by reference through a chain of readers,
 * each filling its own part. The order of that chain matters, because later readers use what
 * earlier ones stored, such as the borders for the picture size or the sound chip for the channel
 * count. Helpers that find a nested error forward it with pass, while refuse creates a new one.
 */
#include "cores/spectrum/definition_reader.hpp"

#include <array>

#include <fmt/format.h>

#include "cores/spectrum/spectrum_messages.hpp"
#include "cores/spectrum/spectrum_typer.hpp"
#include "cores/spectrum/ula.hpp"
#include "media/tape_formats.hpp"
#include "sdk/chip_fields.hpp"
#include "sdk/messages.hpp"
#include "sdk/rom_images.hpp"

namespace plena::cores::spectrum {

namespace {

using nlohmann::json;
using sdk::definition_error;

// ROM and RAM are both counted in 16K banks, the size of one page of the Z80's 64K address space.
constexpr std::uint64_t bank_size = 0x4000;
constexpr std::uint64_t max_rom_banks = 4;
constexpr std::uint64_t max_ram_banks = 16;

using sdk::pass;
using sdk::refuse;

// A text lookup: the empty text when absent, a definition error when of another type.
Field<std::string> text_at(const json& root, std::string_view relative, std::string_view pointer) {
  const json* value = sdk::find_at(root, relative);
  if (value == nullptr) {
    return std::string();
  }
  if (!value->is_string()) {
    return refuse(pointer, sdk::msg::not_text);
  }
  return value->get<std::string>();
}

// A key whose value is null still counts as present, so such a value goes on to the reader of that
// field instead of being taken as absent.
bool has(const json& object, std::string_view key) { return object.is_object() && object.contains(key); }

// Static because params_of returns a reference to it, which must stay valid after the call.
const json& empty_object() {
  static const json empty = json::object();
  return empty;
}

Field<std::optional<sdk::ChipEntry>> find_chip(const json& document, std::string_view type) {
  const std::array<std::string_view, 1> types{type};
  return sdk::find_chip(document, types);
}

// A chip entry without params reads as an empty object, so optional settings take their defaults
// and callers need no null check.
const json& params_of(const sdk::ChipEntry& chip) { return chip.params != nullptr ? *chip.params : empty_object(); }

// The parameter r is the JSON pointer of this element. It serves both to look values up from the
// document root and to name the place in a refusal, while element is used for presence checks.
// Without a banks member the region is a single bank.
Field<void> read_rom_region(const json& document, const json& element, const std::string& r, SpectrumConfig& config) {
  std::uint64_t banks = 1;
  if (has(element, "banks")) {
    auto read = sdk::read_unsigned(document, r + "/banks");
    if (!read) {
      return pass(read);
    }
    if (*read < 1 || *read > max_rom_banks) {
      return refuse(r + "/banks", fmt::format(msg::rom_banks_range, max_rom_banks));
    }
    banks = *read;
  }
  auto start = sdk::read_unsigned(document, r + "/start");
  if (!start) {
    return pass(start);
  }
  auto size = sdk::read_unsigned(document, r + "/size");
  if (!size) {
    return pass(size);
  }
  // The size counts all banks together, although the region starts at 0: two banks need a size of
  // 0x8000, four need 0x10000.
  if (*start != 0 || *size != banks * bank_size) {
    return refuse(r, msg::rom_placement);
  }
  auto sources = sdk::read_region_sources(element, r, banks);
  if (!sources) {
    return pass(sources);
  }
  config.rom_sources = std::move(*sources);
  config.rom_banks = static_cast<std::uint32_t>(banks);
  // Optional: without it the config keeps the tape_rom value it already has.
  if (has(element, "tape_rom")) {
    auto tape_rom = sdk::check_range(document, r + "/tape_rom");
    if (!tape_rom) {
      return pass(tape_rom);
    }
    config.tape_rom = *tape_rom;
  }
  return {};
}

// RAM without paging, either 16K or 48K, placed directly after the ROM page. The contended range
// is optional and is given as a first and last address, both inclusive.
Field<void> read_flat_ram(const json& document, const json& element, const std::string& r, std::uint64_t size,
                          SpectrumConfig& config) {
  if (size != bank_size && size != 3 * bank_size) {
    return refuse(r, msg::ram_flat_size);
  }
  // 0x4000 gives one bank and 0xC000 gives three.
  config.ram_banks = static_cast<std::uint32_t>(size / bank_size);
  config.paging = PagingScheme::none;
  config.contended.fill(false);
  if (!has(element, "contended")) {
    return {};
  }
  auto first = sdk::read_unsigned(document, r + "/contended/0");
  if (!first) {
    return pass(first);
  }
  auto last = sdk::read_unsigned(document, r + "/contended/1");
  if (!last) {
    return pass(last);
  }
  // The range must cover whole 16K pages. For 0x4000 to 0x7FFF the first address is a multiple of
  // 0x4000 and the low 14 bits of the last are all set. Requiring the first to be at least 0x4000
  // also keeps page - 1 below from wrapping under zero.
  const bool whole_pages = *first % bank_size == 0 && *first >= bank_size && (*last & (bank_size - 1)) == bank_size - 1;
  // RAM begins at 0x4000, so its last address is size + 0x3FFF: 0x7FFF for 16K and 0xFFFF for 48K.
  if (!whole_pages || *first > *last || *last >= size + bank_size) {
    return refuse(r + "/contended", msg::contended_range);
  }
  // Page 0 is ROM, so RAM bank numbers lag the page number by one: 0x4000 to 0x7FFF is page 1 and
  // marks bank 0.
  for (std::uint64_t page = *first / bank_size; page <= *last / bank_size; ++page) {
    config.contended[page - 1] = true;
  }
  return {};
}

// RAM switched by a paging scheme. Here contention is listed by bank number, not by address as in
// flat RAM, since a bank can appear at more than one address.
Field<void> read_banked_ram(const json& document, const json& element, const std::string& r, std::uint64_t size,
                            SpectrumConfig& config) {
  auto banks = sdk::read_unsigned(document, r + "/banks");
  if (!banks) {
    return pass(banks);
  }
  // The size is that of all banks together, so 8 banks need 0x20000. The bank limit is tested
  // before the multiplication, which therefore cannot overflow.
  if (*banks < 1 || *banks > max_ram_banks || size != *banks * bank_size) {
    return refuse(r, fmt::format(msg::ram_banks_size, max_ram_banks));
  }
  config.ram_banks = static_cast<std::uint32_t>(*banks);
  // The scheme is mandatory for banked RAM: an absent member reads as empty text, matches none of
  // the names and is refused.
  auto paging = text_at(element, "/paging", r + "/paging");
  if (!paging) {
    return pass(paging);
  }
  if (*paging == "128k") {
    config.paging = PagingScheme::spectrum128;
  } else if (*paging == "plus3") {
    config.paging = PagingScheme::plus3;
  } else if (*paging == "scorpion") {
    config.paging = PagingScheme::scorpion;
  } else {
    return refuse(r + "/paging", msg::paging_unknown);
  }
  // Cleared before the optional list is read, so without a list no bank is contended. Listing a
  // bank twice has no further effect.
  config.contended.fill(false);
  const json* list = sdk::find_at(element, "/contended_banks");
  if (list == nullptr) {
    return {};
  }
  if (!list->is_array()) {
    return refuse(r + "/contended_banks", sdk::msg::not_list);
  }
  for (std::size_t j = 0; j < list->size(); ++j) {
    const std::string pointer = fmt::format("{}/contended_banks/{}", r, j);
    auto bank = sdk::read_unsigned(document, pointer);
    if (!bank) {
      return pass(bank);
    }
    // Compared with the number of banks just stored, so the index used below refers to a bank that
    // this machine has.
    if (*bank >= config.ram_banks) {
      return refuse(pointer, msg::bank_missing);
    }
    config.contended[*bank] = true;
  }
  return {};
}

Field<void> read_ram_region(const json& document, const json& element, const std::string& r, SpectrumConfig& config) {
  auto start = sdk::read_unsigned(document, r + "/start");
  if (!start) {
    return pass(start);
  }
  auto size = sdk::read_unsigned(document, r + "/size");
  if (!size) {
    return pass(size);
  }
  if (*start != bank_size) {
    return refuse(r + "/start", msg::ram_start);
  }
  // The presence of a banks member alone chooses the banked layout; its value is checked in the
  // reader called here.
  if (has(element, "banks")) {
    return read_banked_ram(document, element, r, *size, config);
  }
  return read_flat_ram(document, element, r, *size, config);
}

// The ULA chip: model, board and borders.
Field<void> read_ula_chip(const json& document, SpectrumConfig& config) {
  auto chip = find_chip(document, "ula-spectrum");
  if (!chip) {
    return pass(chip);
  }
  // Unlike the sound, disk and expansion chips, the ULA is mandatory, because the config needs its
  // model.
  if (!chip->has_value()) {
    return refuse("/chips", msg::ula_chip_missing);
  }
  const std::string p = (*chip)->pointer + "/params";
  const json& params = params_of(**chip);
  auto model_name = text_at(params, "/model", p + "/model");
  if (!model_name) {
    return pass(model_name);
  }
  const UlaModel* model = Ula::find_model(*model_name);
  if (model == nullptr) {
    return refuse(p + "/model", std::string(msg::model_unknown) + *model_name);
  }
  config.ula_model = model;
  // This model has its own board, so an explicit issue number is refused for it. Any other model
  // takes issue 2 or 3, and issue 3 when none is given.
  const bool plus2a = model->name == "plus2a";
  if (has(params, "issue")) {
    if (plus2a) {
      return refuse(p + "/issue", msg::plus2a_own_board);
    }
    auto issue = sdk::read_unsigned(document, p + "/issue");
    if (!issue) {
      return pass(issue);
    }
    if (*issue == 2) {
      config.board = UlaBoard::issue2;
    } else if (*issue == 3) {
      config.board = UlaBoard::issue3;
    } else {
      return refuse(p + "/issue", msg::issue_range);
    }
  } else {
    config.board = plus2a ? UlaBoard::plus2a : UlaBoard::issue3;
  }
  if (has(params, "border")) {
    // Collected locally and copied only after all four sides have been read, so a refused side
    // leaves the config's borders unchanged.
    std::array<std::uint32_t, 4> borders{};
    constexpr std::array<std::string_view, 4> sides{"left", "right", "top", "bottom"};
    for (std::size_t i = 0; i < sides.size(); ++i) {
      auto value = sdk::check_range(document, fmt::format("{}/border/{}", p, sides[i]));
      if (!value) {
        return pass(value);
      }
      borders[i] = *value;
    }
    config.border_left = borders[0];
    config.border_right = borders[1];
    config.border_top = borders[2];
    config.border_bottom = borders[3];
  }
  return {};
}

// Both chips are optional, and an absent one leaves its config entry as it was. read_channels
// later looks at the sound entry, and the final check in read_definition looks at the disk
// controller.
Field<void> read_sound_and_disk_chips(const json& document, SpectrumConfig& config) {
  auto sound = sdk::read_sound_chip_params(document, 2);
  if (!sound) {
    return pass(sound);
  }
  if (sound->has_value()) {
    const sdk::PsgConfig& psg = **sound;
    // The config holds eight times the divider given in the definition: a clock_divider of 2 is
    // stored as 16.
    config.ay = AyConfig{psg.clock_divider * 8, psg.port_a_input, static_cast<std::uint8_t>(psg.stereo)};
  }
  auto disk = sdk::read_chip_flags(document);
  if (!disk) {
    return pass(disk);
  }
  if (disk->has_value()) {
    const sdk::DiskControllerConfig& fdc = **disk;
    config.fdc = FdcConfig{fdc.speedlock_hack, fdc.drive_b.sides, fdc.drive_b.tracks, fdc.drive_b.fitted};
  }
  return {};
}

Field<void> read_keyboard(const json& document, SpectrumConfig& config) {
  auto name = text_at(document, "/input/keyboard", "/input/keyboard");
  if (!name) {
    return pass(name);
  }
  config.keyboard = find_keyboard_layout(*name);
  // A null layout is refused here, so a config that read_definition returns has a keyboard.
  if (config.keyboard == nullptr) {
    return refuse("/input/keyboard", std::string(sdk::msg::layout_unknown) + *name);
  }
  return {};
}

// The channel count follows from the sound chip: 2 when it is present with a non-zero stereo
// setting, otherwise 1. A count in the document can only confirm that result, never change it.
// Must run after read_sound_and_disk_chips.
Field<void> read_channels(const json& document, SpectrumConfig& config) {
  config.audio_channels = config.ay.has_value() && config.ay->stereo != 0 ? 2 : 1;
  if (sdk::find_at(document, "/audio/channels") == nullptr) {
    return {};
  }
  auto channels = sdk::check_range(document, "/audio/channels");
  if (!channels) {
    return pass(channels);
  }
  if (*channels != config.audio_channels) {
    return refuse("/audio/channels", fmt::format(msg::channels_differ, *channels, config.audio_channels));
  }
  return {};
}

// The basic object is optional, but once present it must name a known dialect: a missing one reads
// as empty text, which find_basic_dialect does not match.
Field<void> read_dialect(const json& document, SpectrumConfig& config) {
  const json* basic = sdk::find_at(document, "/basic");
  if (basic == nullptr) {
    return {};
  }
  if (!basic->is_object()) {
    return refuse("/basic", sdk::msg::not_object);
  }
  auto dialect = text_at(*basic, "/dialect", "/basic/dialect");
  if (!dialect) {
    return pass(dialect);
  }
  config.basic_dialect = find_basic_dialect(*dialect);
  if (!config.basic_dialect) {
    return refuse("/basic/dialect", std::string(msg::dialect_unknown) + *dialect);
  }
  return {};
}

}  // namespace

std::optional<BasicDialect> find_basic_dialect(std::string_view name) {
  if (name == "zx-spectrum-48") {
    return BasicDialect::basic48;
  }
  if (name == "zx-spectrum-128") {
    return BasicDialect::basic128;
  }
  return std::nullopt;
}

// Splits a list of names at each bar: "a.rom|b.rom" gives "a.rom" and "b.rom". The result is never
// an empty list. An absent or non-text value becomes empty text and is refused, as are empty
// pieces such as those in "a||b" or after the last bar in "a|".
Field<std::vector<std::string>> read_rom_name(const json& params, std::string_view key, std::string_view pointer) {
  const auto found = params.is_object() ? params.find(key) : params.end();
  const std::string text = found != params.end() && found->is_string() ? found->get<std::string>() : std::string();
  std::vector<std::string> names;
  std::size_t from = 0;
  while (true) {
    const std::size_t bar = text.find('|', from);
    const std::string piece = text.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
    if (piece.empty()) {
      return refuse(pointer, msg::rom_name_invalid);
    }
    names.push_back(piece);
    if (bar == std::string::npos) {
      return names;
    }
    // After a trailing bar this equals the text's length, for which substr still gives an empty
    // piece, so the next round refuses it.
    from = bar + 1;
  }
}

// Every element must be a rom or ram region, and at least one of each has to be present. An
// element that is not an object keeps an empty region name and is refused as unknown.
Field<void> read_memory_map(const json& document, SpectrumConfig& config) {
  const json* memory = sdk::find_at(document, "/memory");
  if (memory == nullptr || !memory->is_array()) {
    return refuse("/memory", sdk::msg::not_list);
  }
  bool rom_read = false;
  bool ram_read = false;
  for (std::size_t i = 0; i < memory->size(); ++i) {
    const json& element = (*memory)[i];
    const std::string r = fmt::format("/memory/{}", i);
    std::string region;
    if (element.is_object()) {
      auto text = text_at(element, "/region", r + "/region");
      if (!text) {
        return pass(text);
      }
      region = std::move(*text);
    }
    if (region == "rom") {
      if (auto read = read_rom_region(document, element, r, config); !read) {
        return read;
      }
      rom_read = true;
    } else if (region == "ram") {
      if (auto read = read_ram_region(document, element, r, config); !read) {
        return read;
      }
      ram_read = true;
    } else {
      return refuse(r + "/region", msg::region_unknown);
    }
  }
  if (!rom_read || !ram_read) {
    return refuse("/memory", msg::regions_missing);
  }
  return {};
}

// The fields are cleared first, so a definition without the chip is a valid machine without it.
// The flag is set only after both ROM name lists have been read, so a set flag means both lists
// hold at least one name.
Field<void> read_uspeech_chip(const json& document, SpectrumConfig& config) {
  config.uspeech = false;
  config.uspeech_rom_names.clear();
  config.speech_rom_names.clear();
  auto chip = find_chip(document, "uspeech");
  if (!chip) {
    return pass(chip);
  }
  if (!chip->has_value()) {
    return {};
  }
  const json& params = params_of(**chip);
  const std::string p = (*chip)->pointer + "/params";
  auto rom = read_rom_name(params, "rom", p + "/rom");
  if (!rom) {
    return pass(rom);
  }
  auto speech = read_rom_name(params, "speech_rom", p + "/speech_rom");
  if (!speech) {
    return pass(speech);
  }
  config.uspeech = true;
  config.uspeech_rom_names = std::move(*rom);
  config.speech_rom_names = std::move(*speech);
  return {};
}

// The TR-DOS ROM comes either from a numbered bank or from named images of its own. On success
// with the chip present, exactly one of trdos_rom_bank and trdos_rom_names is filled.
Field<void> read_beta128_chip(const json& document, SpectrumConfig& config) {
  config.beta128 = false;
  config.trdos_rom_bank.reset();
  config.trdos_rom_names.clear();
  auto chip = find_chip(document, "beta128");
  if (!chip) {
    return pass(chip);
  }
  if (!chip->has_value()) {
    return {};
  }
  const json& params = params_of(**chip);
  const std::string p = (*chip)->pointer + "/params";
  // Giving both sources would leave it open which ROM to use, so the pair is refused before either
  // is read.
  if (has(params, "rom_bank")) {
    if (has(params, "rom")) {
      return refuse(p + "/rom", msg::trdos_rom_twice);
    }
    auto bank = sdk::check_range(document, p + "/rom_bank");
    if (!bank) {
      return pass(bank);
    }
    config.trdos_rom_bank = *bank;
    config.beta128 = true;
    return {};
  }
  auto names = read_rom_name(params, "rom", p + "/rom");
  if (!names) {
    return pass(names);
  }
  config.trdos_rom_names = std::move(*names);
  config.beta128 = true;
  return {};
}

// Besides recording the ROM names, this empties the tape boot keys, so it has to run after
// read_boot has filled them for the tape.
Field<void> read_mikroplus_chip(const json& document, SpectrumConfig& config) {
  config.mikroplus = false;
  config.mikroplus_rom_names.clear();
  auto chip = find_chip(document, "mikroplus");
  if (!chip) {
    return pass(chip);
  }
  if (!chip->has_value()) {
    return {};
  }
  auto names = read_rom_name(params_of(**chip), "rom", (*chip)->pointer + "/params/rom");
  if (!names) {
    return pass(names);
  }
  config.mikroplus = true;
  config.mikroplus_rom_names = std::move(*names);
  config.tape_boot_keys.clear();
  return {};
}

Field<void> read_video(const json& document, SpectrumConfig& config) {
  // The picture is the 256 by 192 pixel screen plus the borders, so read_ula_chip must have run.
  // Borders of 48 on every side give 352 by 288.
  auto aspect = sdk::read_video_size(document, config.border_left + 256 + config.border_right,
                                     config.border_top + 192 + config.border_bottom);
  if (!aspect) {
    return pass(aspect);
  }
  config.pixel_aspect = *aspect;
  return {};
}

// Sorts the listed file extensions by whether this core reads them under the kind they are listed
// for. The media object is optional, but every kind in it must have a list of extensions.
Field<void> read_media(const json& document, SpectrumConfig& config) {
  const json* media = sdk::find_at(document, "/media");
  if (media == nullptr) {
    return {};
  }
  if (!media->is_object()) {
    return refuse("/media", sdk::msg::not_object);
  }
  // Members come in ascending key order.
  for (const auto& [kind, entry] : media->items()) {
    const std::string pointer = "/media/" + kind + "/extensions";
    const json* list = entry.is_object() ? sdk::find_at(entry, "/extensions") : nullptr;
    if (list == nullptr || !list->is_array()) {
      return refuse(pointer, sdk::msg::not_list);
    }
    for (const json& element : *list) {
      if (!element.is_string()) {
        return refuse(pointer, sdk::msg::extension_not_text);
      }
      const std::string& extension = element.get_ref<const std::string&>();
      // Whatever no branch below claims stays in the unknown list instead of being refused: "sna"
      // under tape lands there, as does any extension of a kind not tested here. A cartridge entry
      // takes every extension.
      std::vector<std::string>* target = &config.unknown_extensions;
      if (kind == "cartridge") {
        target = &config.cartridge_extensions;
      } else if (kind == "snapshot" && (extension == "sna" || extension == "z80" || extension == "szx")) {
        target = &config.snapshot_extensions;
      } else if (kind == "tape" && media::find_sinclair_tape_format(extension) != nullptr) {
        target = &config.tape_extensions;
      } else if (kind == "disk" && (extension == "dsk" || extension == "trd" || extension == "scl")) {
        target = &config.disk_extensions;
      }
      target->push_back(extension);
    }
  }
  return {};
}

Field<void> read_input(const json& document, SpectrumConfig& config) {
  auto map = sdk::read_input_map(document);
  if (!map) {
    return pass(map);
  }
  config.input = std::move(*map);
  return {};
}

// Shared by tape and disk: kind selects the JSON paths, and the two references select the config
// fields to fill. With neither type nor keys given, the key list keeps its earlier content.
Field<void> read_boot(const json& document, std::string_view kind, bool& fast_load, std::vector<KeyPress>& keys) {
  if (auto flag = sdk::read_bool(document, fmt::format("/media/{}/fast_load", kind), fast_load); !flag) {
    return flag;
  }
  const std::string type_pointer = fmt::format("/boot/{}/type", kind);
  const std::string keys_pointer = fmt::format("/boot/{}/keys", kind);
  const json* type = sdk::find_at(document, type_pointer);
  const json* typed = sdk::find_at(document, keys_pointer);
  if (type == nullptr && typed == nullptr) {
    return {};
  }
  // The two members are alternative notations for the same key presses, so only one may be given.
  if (type != nullptr && typed != nullptr) {
    return refuse(keys_pointer, msg::boot_type_and_keys);
  }
  const std::string& pointer = type != nullptr ? type_pointer : keys_pointer;
  const json& value = type != nullptr ? *type : *typed;
  if (!value.is_string()) {
    return refuse(pointer, sdk::msg::not_text);
  }
  const std::string& text = value.get_ref<const std::string&>();
  std::expected<std::vector<KeyPress>, std::string> parsed;
  // The type text goes to the boot key parser. The keys text is parsed as typed text on the fixed
  // "zx-spectrum" layout, whatever keyboard the machine has, with {down} and {up} standing for
  // Caps Shift with 6 and 7, the Spectrum's cursor keys.
  if (type != nullptr) {
    parsed = parse_spectrum_boot_keys(text);
  } else {
    const KeyboardLayout* layout = find_keyboard_layout("zx-spectrum");
    const std::array<KeyToken, 2> tokens{{{"{down}", {"caps_shift", "6"}}, {"{up}", {"caps_shift", "7"}}}};
    parsed = parse_typed_text(text, *layout, tokens);
  }
  if (!parsed) {
    return refuse(pointer, parsed.error());
  }
  // Replaced only after a successful parse, so a refused text leaves the earlier keys in place.
  keys = std::move(*parsed);
  return {};
}

// The only accepted start value is "trdos", and it needs the Beta 128, so read_beta128_chip must
// have run before.
Field<void> read_disk_boot(const json& document, SpectrumConfig& config) {
  const json* start = sdk::find_at(document, "/boot/disk/start");
  if (start == nullptr) {
    return {};
  }
  if (!start->is_string() || start->get_ref<const std::string&>() != "trdos") {
    return refuse("/boot/disk/start", msg::disk_start_not_trdos);
  }
  if (!config.beta128) {
    return refuse("/boot/disk/start", msg::disk_start_needs_beta);
  }
  config.disk_boot_trdos = true;
  return {};
}

Field<SpectrumConfig> read_definition(const json& document) {
  // Local until the end: a refusal anywhere discards it, so callers never see a half-filled
  // config.
  SpectrumConfig config;
  auto cpu_type = text_at(document, "/cpu/type", "/cpu/type");
  if (!cpu_type) {
    return pass(cpu_type);
  }
  if (*cpu_type != "z80") {
    return refuse("/cpu/type", sdk::msg::cpu_not_z80);
  }
  auto clock = sdk::check_range(document, "/cpu/clock_hz");
  if (!clock) {
    return pass(clock);
  }
  config.cpu_clock_hz = *clock;
  config.sample_rate = 44100;
  if (auto read = read_memory_map(document, config); !read) {
    return pass(read);
  }
  const json* chips = sdk::find_at(document, "/chips");
  if (chips == nullptr || !chips->is_array()) {
    return refuse("/chips", sdk::msg::not_list);
  }
  // These readers share one signature and run in this order. They supply the borders, sound chip
  // and Beta 128 flag that the checks and readers further down rely on.
  for (auto step : {read_ula_chip, read_sound_and_disk_chips, read_uspeech_chip, read_beta128_chip, read_keyboard}) {
    if (auto read = step(document, config); !read) {
      return pass(read);
    }
  }
  // These two checks return a text when they refuse and nothing when they accept. They look at the
  // combined config, so they wait until memory and chips are complete.
  if (auto refused = Ula::check_params(config)) {
    return refuse(msg::ula_place, *refused);
  }
  if (auto refused = check_definition(config)) {
    return refuse("/memory", *refused);
  }
  // read_video uses the borders and read_channels the sound chip, both stored by the loop above.
  for (auto step : {read_video, read_channels, read_media, read_input}) {
    if (auto read = step(document, config); !read) {
      return pass(read);
    }
  }
  // Needs the input map that read_input has just stored.
  if (auto refused = light_gun_clash(config.input)) {
    return refuse("/input/joysticks", *refused);
  }
  if (auto read = read_boot(document, "tape", config.tape_fast_load, config.tape_boot_keys); !read) {
    return pass(read);
  }
  // Placed after the tape's read_boot, which would otherwise put back the keys that this chip
  // clears.
  if (auto read = read_mikroplus_chip(document, config); !read) {
    return pass(read);
  }
  for (auto [pointer, flag] : {std::pair<std::string_view, bool*>{"/media/tape/auto_play", &config.tape_auto_play},
                               {"/media/tape/sound", &config.tape_sound}}) {
    if (auto read = sdk::read_bool(document, pointer, *flag); !read) {
      return pass(read);
    }
  }
  if (auto read = read_boot(document, "disk", config.disk_fast_load, config.disk_boot_keys); !read) {
    return pass(read);
  }
  for (auto step : {read_disk_boot, read_dialect}) {
    if (auto read = step(document, config); !read) {
      return pass(read);
    }
  }
  // Only dsk, trd and scl listed under disk reach disk_extensions, and either controller is enough
  // for them. Other disk extensions are in the unknown list and demand no controller.
  if (!config.disk_extensions.empty() && !config.fdc && !config.beta128) {
    return refuse("/media/disk", msg::disk_needs_controller);
  }
  return config;
}

}  // namespace plena::cores::spectrum
