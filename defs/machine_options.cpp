/*
 * Reads a definition's option list into MachineOption records and checks each one against the
 * rules of its type. The shared fields are read first, then the element goes to the reader for its
 * type, and last it is compared with the built-in specs, which needs the type and values to be
 * filled in already. Problems are handed to the shared FieldReader, and reading carries on where
 * it can. A separate pass over the raw JSON tries out the patches, which the records leave out.
 */
#include "defs/machine_options.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "defs/definition_messages.hpp"

namespace plena {

namespace {

using nlohmann::json;
namespace msg = definition_message;

// These arrays sit at namespace scope because the specs hold spans into them, and the specs are
// handed out to callers.
constexpr std::array<std::string_view, 3> video_standards{"pal", "ntsc", "secam"};
constexpr std::array<std::string_view, 4> ram_inits{"zero", "ones", "pattern", "random"};

// A row's tab and tab text must agree, since check_builtin compares the first and prints the
// second. The same goes for the allowed values and the text that lists them.
constexpr std::array<BuiltinOptionSpec, 5> builtin_specs{{
    {"video_standard", OptionType::choice, true, OptionTab::general, "general", video_standards, "pal, ntsc o secam"},
    {"ram_init", OptionType::choice, true, OptionTab::advanced, "advanced", ram_inits, "zero, ones, pattern o random"},
    {"fast_load", OptionType::toggle, false, OptionTab::advanced, "advanced", {}, ""},
    {"tape_auto_play", OptionType::toggle, false, OptionTab::advanced, "advanced", {}, ""},
    {"tape_sound", OptionType::toggle, false, OptionTab::advanced, "advanced", {}, ""},
}};

// The reverse of option_tab_text. The match is exact, so "Media" gives nullopt, which the caller
// reports as a bad tab.
std::optional<OptionTab> tab_from_text(std::string_view text) {
  if (text == "general") return OptionTab::general;
  if (text == "peripherals") return OptionTab::peripherals;
  if (text == "media") return OptionTab::media;
  if (text == "advanced") return OptionTab::advanced;
  return std::nullopt;
}

// Null is the normal answer for an option that a definition brings of its own.
const BuiltinOptionSpec* find_builtin(std::string_view id) {
  for (const auto& spec : builtin_specs) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

// Both limits are inclusive: with min 1 and max 8 the defaults 1 and 8 pass and 9 is reported.
// Swapped limits need no check of their own, because with min 8 and max 1 every default falls
// outside. A limit that could not be read counts as 0.
void read_range(FieldReader& reader, const json& element, const std::string& base, MachineOption& option) {
  option.min = read_number(reader, element, base, "min", true).value_or(0);
  option.max = read_number(reader, element, base, "max", true).value_or(0);
  if (!option.default_value.is_number()) {
    reader.fail(join_pointer(base, "default"), msg::not_number);
    return;
  }
  const double value = option.default_value.get<double>();
  if (value < option.min || value > option.max) {
    reader.fail(join_pointer(base, "default"), msg::out_of_range);
  }
}

// False when the option has no readable "values" list and must not be kept.
bool read_choice(FieldReader& reader, const json& element, const std::string& base, MachineOption& option) {
  const json* values = read_array(reader, element, base, "values", true);
  if (!values) return false;
  const auto values_base = join_pointer(base, "values");
  bool matched = false;
  for (std::size_t j = 0; j < values->size(); ++j) {
    const json& value = (*values)[j];
    const auto value_base = join_pointer(values_base, j);
    if (!value.is_object()) {
      reader.fail(value_base, msg::not_object);
      // The values read so far stay in the option, and the default must still match one of them or
      // it is reported too.
      break;
    }
    OptionValue entry;
    const auto id = read_string(reader, value, value_base, "id", true);
    entry.id = id.value_or("");
    entry.label = read_string(reader, value, value_base, "label", true).value_or("");
    // The list is not copied into the entry; the call is there so that a missing or wrong one gets
    // reported.
    read_array(reader, value, value_base, "patch", true);
    // Compared as JSON, so the type counts: the default "48" matches the id "48", the number 48
    // does not. An unreadable id is stored as empty text but never matches.
    if (id && option.default_value == json(*id)) matched = true;
    option.values.push_back(std::move(entry));
  }
  if (!matched) {
    reader.fail(join_pointer(base, "default"), msg::no_matching_value);
  }
  return true;
}

// Both patches are optional, since a toggle may change nothing in one of its states. They are only
// checked here and stay in the document.
void read_toggle(FieldReader& reader, const json& element, const std::string& base, MachineOption& option) {
  if (!option.default_value.is_boolean()) {
    reader.fail(join_pointer(base, "default"), msg::not_bool);
  }
  read_array(reader, element, base, "patch_on", false);
  read_array(reader, element, base, "patch_off", false);
  const json* crcs = read_array(reader, element, base, "content_crc32", false);
  if (!crcs) return;
  const auto crcs_base = join_pointer(base, "content_crc32");
  for (std::size_t j = 0; j < crcs->size(); ++j) {
    const auto crc = parse_crc32_text((*crcs)[j]);
    if (!crc) {
      reader.fail(join_pointer(crcs_base, j), msg::bad_content_crc32);
      // Checksums before the bad one are kept: if the third of four is bad, the option holds two
      // and the fourth is not looked at.
      return;
    }
    option.content_crc32.push_back(*crc);
  }
}

// Options without a built-in spec pass untouched. For the others the shape must match, because
// other code acts on them by id.
void check_builtin(FieldReader& reader, const std::string& base, const MachineOption& option) {
  const BuiltinOptionSpec* spec = find_builtin(option.id);
  if (!spec) return;
  if (option.type != spec->type) {
    reader.fail(join_pointer(base, "type"), fmt::format(msg::builtin_type, option.id, option_type_text(spec->type)));
    // The checks that follow assume the right type, so a wrong one ends the comparison.
    return;
  }
  if (option.tab != spec->tab) {
    reader.fail(join_pointer(base, "tab"), fmt::format(msg::builtin_tab, option.id, spec->tab_text));
  }
  if (option.requires_reset != spec->requires_reset) {
    reader.fail(join_pointer(base, "requires_reset"), spec->requires_reset
                                                          ? fmt::format(msg::builtin_needs_reset, option.id)
                                                          : fmt::format(msg::builtin_no_reset, option.id));
  }
  // The option may offer a subset: "pal" and "ntsc" alone pass, while an id outside the allowed
  // ones is reported. Toggles hold no values, so the loop does nothing for them.
  for (std::size_t j = 0; j < option.values.size(); ++j) {
    const auto& id = option.values[j].id;
    if (std::find(spec->values.begin(), spec->values.end(), id) == spec->values.end()) {
      reader.fail(join_pointer(join_pointer(join_pointer(base, "values"), j), "id"),
                  fmt::format(msg::builtin_values, option.id, spec->values_text));
      return;
    }
  }
}

}  // namespace

std::span<const BuiltinOptionSpec> builtin_option_specs() { return builtin_specs; }

// Keeps the options in document order, the order in which their patches are applied later. An
// option can be returned even though it had problems, so the caller must consult the reader before
// relying on the result.
std::vector<MachineOption> read_machine_options(FieldReader& reader, const json& document) {
  std::vector<MachineOption> options;
  const json* list = read_array(reader, document, "", "options", false);
  if (!list) return options;
  for (std::size_t n = 0; n < list->size(); ++n) {
    const json& element = (*list)[n];
    const auto base = join_pointer("/options", n);
    if (!element.is_object()) {
      reader.fail(base, msg::not_object);
      // Ends the whole list, not just this element; the options read before it are still returned.
      break;
    }
    MachineOption option;
    if (auto id = read_string(reader, element, base, "id", true)) {
      const bool repeated = std::any_of(options.begin(), options.end(), [&](const auto& o) { return o.id == *id; });
      // The repeated option is reported but not dropped, so two records may share an id in the
      // result.
      if (repeated) reader.fail(join_pointer(base, "id"), msg::repeated_option + *id);
      option.id = std::move(*id);
    }
    option.label = read_string(reader, element, base, "label", true).value_or("");
    if (auto tab = read_string(reader, element, base, "tab", true)) {
      if (auto mapped = tab_from_text(*tab)) {
        option.tab = *mapped;
      } else {
        reader.fail(join_pointer(base, "tab"), msg::bad_tab);
      }
    }
    option.requires_reset = read_bool(reader, element, base, "requires_reset").value_or(false);
    // Stored as raw JSON because its proper kind depends on the option type, which is read next
    // and checks it.
    const json* default_value = reader.find(element, base, "default", true);
    if (default_value) option.default_value = *default_value;
    const auto type = read_string(reader, element, base, "type", true);
    // Without a default or a type there is nothing to choose or feed a type reader. The test comes
    // after the other fields so that their problems are reported as well.
    if (!default_value || !type) continue;

    if (*type == "range") {
      option.type = OptionType::range;
      read_range(reader, element, base, option);
    } else if (*type == "choice") {
      option.type = OptionType::choice;
      if (!read_choice(reader, element, base, option)) continue;
    } else if (*type == "toggle") {
      option.type = OptionType::toggle;
      read_toggle(reader, element, base, option);
    } else {
      reader.fail(join_pointer(base, "type"), msg::bad_option_type);
      continue;
    }
    // Must come before the move below, which empties the option.
    check_builtin(reader, base, option);
    options.push_back(std::move(option));
  }
  return options;
}

// Each patch is tried on the unchanged document, so a clash between options goes unnoticed: if one
// removes a member and another replaces it, both pass here. That case surfaces in
// apply_option_values.
void test_option_patches(FieldReader& reader, const json& document) {
  const auto list = document.find("options");
  if (list == document.end() || !list->is_array()) return;
  for (std::size_t n = 0; n < list->size(); ++n) {
    const json& element = (*list)[n];
    if (!element.is_object()) return;
    const auto base = join_pointer("/options", n);

    // Pairs each patch with its JSON pointer for the message. The patches are borrowed from the
    // document, which stays unchanged throughout.
    std::vector<std::pair<std::string, const json*>> patches;
    if (const auto values = element.find("values"); values != element.end() && values->is_array()) {
      const auto values_base = join_pointer(base, "values");
      for (std::size_t j = 0; j < values->size(); ++j) {
        const json& value = (*values)[j];
        // Only choices had their values checked; another type may carry
        // a malformed list, reported here rather than thrown.
        if (!value.is_object()) {
          reader.fail(join_pointer(values_base, j), msg::not_object);
          return;
        }
        if (const auto patch = value.find("patch"); patch != value.end()) {
          patches.emplace_back(join_pointer(join_pointer(values_base, j), "patch"), &*patch);
        }
      }
    }
    // Looked up whatever the option's type is, so a choice carrying a stray "patch_on" has it
    // tried as well.
    for (const char* key : {"patch_on", "patch_off"}) {
      if (const auto patch = element.find(key); patch != element.end()) {
        patches.emplace_back(join_pointer(base, key), &*patch);
      }
    }

    const auto id = element.find("id");
    const std::string id_text = id != element.end() && id->is_string() ? id->get<std::string>() : std::string();
    for (const auto& [pointer, patch] : patches) {
      // patch() returns a changed copy, which is thrown away; only the exception matters. It is
      // raised for a patch that is not an array, a path that does not exist or a failed "test"
      // operation.
      try {
        (void)document.patch(*patch);
      } catch (const json::exception& e) {
        reader.fail(pointer, fmt::format(msg::patch_test_failed, id_text, e.what()));
        return;
      }
    }
  }
}

}  // namespace plena
