/*
 * Checks chosen option values and builds the effective machine document from them.
 * option_value_patches is the shared core: it validates a value by option type and finds the patch
 * it selects. check_option_value uses it for a single value, and apply_option_values for the whole
 * set, first checking the choices and then patching a copy of the document option by option. The
 * definition itself is never changed.
 */
#include "defs/option_values.hpp"

#include "defs/definition_messages.hpp"
#include "defs/field_reader.hpp"

namespace plena {

namespace {

using nlohmann::json;
namespace msg = definition_message;

std::string option_place(std::string_view id) { return "options." + std::string(id); }

const json* find_member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Searches the parsed records, which hold type and limits; the patches come from the raw entry
// that option_object finds.
const MachineOption* find_option(const MachineDefinition& definition, std::string_view id) {
  for (const auto& option : definition.options) {
    if (option.id == id) return &option;
  }
  return nullptr;
}

// Falls back to a static null value, so the returned reference stays valid and the lookups on it
// find nothing.
const json& option_object(const MachineDefinition& definition, std::string_view id) {
  static const json none;
  const json* object = definition.option_json(id);
  return object ? *object : none;
}

// Entries the parser did not see (a definition put together by hand) are read
// leniently so that no lookup throws: a missing list matches no value, and a
// missing patch applies nothing.
std::expected<const json*, std::string> choice_patch(const json& option_object, const json& value) {
  if (const json* values = find_member(option_object, "values"); values && values->is_array()) {
    for (const auto& entry : *values) {
      const json* id = find_member(entry, "id");
      // A matching value without a patch yields a null pointer inside a successful result, which
      // differs from the error below for a value that is not listed.
      if (id && *id == value) return find_member(entry, "patch");
    }
  }
  return std::unexpected(msg::no_such_value + compact_json(value));
}

}  // namespace

// The result has three outcomes that callers must tell apart: an error, success with a patch, and
// success with null. The returned pointer leads into `option_object`.
std::expected<const json*, std::string> option_value_patches(const MachineOption& option, const json& option_object,
                                                             const json& value) {
  switch (option.type) {
    case OptionType::range: {
      if (!value.is_number()) return std::unexpected(msg::out_of_range);
      const double number = value.get<double>();
      if (number < option.min || number > option.max) {
        return std::unexpected(msg::out_of_range);
      }
      // A range value selects no patch; it is only checked, with both limits allowed.
      return nullptr;
    }
    case OptionType::toggle:
      if (!value.is_boolean()) return std::unexpected(msg::not_bool);
      return find_member(option_object, value.get<bool>() ? "patch_on" : "patch_off");
    case OptionType::choice: return choice_patch(option_object, value);
  }
  return nullptr;
}

std::expected<void, DefinitionIssue> check_option_value(const MachineDefinition& definition, std::string_view option_id,
                                                        const json& value) {
  const MachineOption* option = find_option(definition, option_id);
  if (!option) {
    return std::unexpected(definition.make_issue(option_place(option_id), msg::unknown_option));
  }
  const auto patch = option_value_patches(*option, option_object(definition, option_id), value);
  if (!patch) {
    return std::unexpected(definition.make_issue(option_place(option_id), patch.error()));
  }
  return {};
}

std::expected<json, DefinitionIssue> apply_option_values(const MachineDefinition& definition,
                                                         const OptionValues& values) {
  // This pass catches ids that name no option, which the loop below would pass over because it
  // walks the definition's own options. It also rejects a bad choice before the document is
  // copied.
  for (const auto& [id, value] : values) {
    if (auto checked = check_option_value(definition, id, value); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
  }
  json current = definition.document;
  for (const auto& option : definition.options) {
    const auto chosen = values.find(option.id);
    const json& value = chosen != values.end() ? chosen->second : option.default_value;
    // The patch is taken from the original definition, not from `current`, so a patch that alters
    // "options" cannot change which patches follow.
    const auto patch = option_value_patches(option, option_object(definition, option.id), value);
    if (!patch) {
      return std::unexpected(definition.make_issue(option_place(option.id), patch.error()));
    }
    if (!*patch) continue;
    // Patches build on each other: a member added by the first option can be replaced by the
    // second. One that works alone may therefore still fail here, after an earlier patch removed
    // its target.
    try {
      // The patch goes to a copy, so a failing operation leaves none of
      // the earlier operations of the same patch behind.
      current = current.patch(**patch);
    } catch (const json::exception& e) {
      return std::unexpected(definition.make_issue(option_place(option.id), std::string(msg::patch_failed) + e.what()));
    }
  }
  return current;
}

}  // namespace plena
