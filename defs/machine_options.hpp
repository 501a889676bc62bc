#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/field_reader.hpp"
#include "defs/machine_definition.hpp"

namespace plena {

// Well-known options whose shape every definition must keep, because the
// session and the interface act on them by id.
struct BuiltinOptionSpec {
  std::string_view id;
  OptionType type;
  bool requires_reset;
  OptionTab tab;
  std::string_view tab_text;
  std::span<const std::string_view> values;  // allowed value ids; empty for toggles
  std::string_view values_text;              // the allowed ids as a message lists them
};

std::span<const BuiltinOptionSpec> builtin_option_specs();

// Reads the document's optional "options" list; problems go to `reader`.
std::vector<MachineOption> read_machine_options(FieldReader& reader, const nlohmann::json& document);

// Applies every option patch alone to a copy of `document` and records the
// first one that does not apply.
void test_option_patches(FieldReader& reader, const nlohmann::json& document);

}  // namespace plena
