#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "defs/bios_entry.hpp"
#include "defs/definition_issue.hpp"
#include "defs/input_section.hpp"

namespace plena {

enum class Accuracy : std::uint8_t { cycle_exact = 0, functional = 1 };
enum class OptionTab : std::uint8_t { general = 0, peripherals = 1, media = 2, advanced = 3 };
enum class OptionType : std::uint8_t { choice = 0, toggle = 1, range = 2 };

// The texts the documents use for these values ("cycle_exact", "advanced", "toggle").
std::string_view accuracy_text(Accuracy accuracy);
std::string_view option_tab_text(OptionTab tab);
std::string_view option_type_text(OptionType type);

struct OptionValue {
  std::string id;
  std::string label;  // Spanish, translated for display
};

// One user option of a definition. Its patches are not copied here: they stay
// in the definition's document under the option's entry.
struct MachineOption {
  std::string id;
  std::string label;  // Spanish, translated for display
  OptionTab tab = OptionTab::general;
  OptionType type = OptionType::choice;
  nlohmann::json default_value;
  bool requires_reset = false;
  std::vector<OptionValue> values;  // choice options only
  double min = 0;                   // range options only
  double max = 0;
  std::vector<std::uint32_t> content_crc32;  // toggle options only
};

// One validated machine definition: what the host needs again and again as
// members, and the whole effective document for everything else (memory map,
// chips, boot rules, media kinds, screen area, option patches).
struct MachineDefinition {
  std::string id;
  std::string mame;
  std::string name;
  bool hidden = false;
  std::string manufacturer;
  std::string family;
  std::string region;
  std::int32_t year = 0;
  std::string core;
  Accuracy accuracy = Accuracy::cycle_exact;
  std::string cpu_type;
  std::uint64_t clock_hz = 0;
  bool big_endian = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t max_width = 0;
  std::uint32_t max_height = 0;
  double aspect_ratio = 0;
  double refresh_hz = 0;
  bool tv_audio = false;
  std::vector<std::string> disk_drives;
  std::string basic_dialect;
  std::vector<BiosEntry> bios;
  InputSection input;
  std::vector<MachineOption> options;
  nlohmann::json document;
  std::filesystem::path source;

  // The element of the document's "options" list whose "id" is `option_id`,
  // or null when the document has none.
  const nlohmann::json* option_json(std::string_view option_id) const;

  DefinitionIssue make_issue(std::string place, std::string message) const;
};

}  // namespace plena
