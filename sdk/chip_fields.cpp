/*
 * Reads the disk controller and sound chip settings out of a machine definition. Both readers
 * start with find_chip, which gives the first matching entry of "/chips" and its pointer; they
 * then build full pointers from it, so an error names the exact place in the document. No matching
 * chip is a successful empty answer, while a malformed value is an error. Settings that are left
 * out keep the config struct's defaults, except the clock divider, whose default comes from the
 * caller.
 */
#include "sdk/chip_fields.hpp"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "sdk/messages.hpp"

namespace plena::sdk {

namespace {

using nlohmann::json;

struct DriveChoice {
  std::string_view text;
  DriveGeometry geometry;
};

// "none" clears the fitted flag along with the geometry, so it differs from leaving drive_b out,
// which keeps the fitted default drive.
constexpr std::array<DriveChoice, 5> drive_choices{{
    {"none", {0, 0, false}},
    {"ss40", {1, 40, true}},
    {"ds40", {2, 40, true}},
    {"ss80", {1, 80, true}},
    {"ds80", {2, 80, true}},
}};

constexpr std::uint64_t max_clock_divider = 64;

}  // namespace

Field<std::optional<ChipEntry>> find_chip(const json& document, std::span<const std::string_view> types) {
  const json* chips = find_at(document, "/chips");
  if (chips == nullptr) {
    return std::optional<ChipEntry>();
  }
  if (!chips->is_array()) {
    return std::unexpected(definition_error("/chips", msg::not_list));
  }
  // The index counts passed-over elements too, so a match after one unrelated chip has the pointer
  // "/chips/1".
  for (std::size_t i = 0; i < chips->size(); ++i) {
    const json& chip = (*chips)[i];
    if (!chip.is_object()) {
      continue;
    }
    const std::string pointer = fmt::format("/chips/{}", i);
    const auto type = read_text(chip, "/type");
    if (!type) {
      return std::unexpected(definition_error(pointer + "/type", msg::not_text));
    }
    const std::string name = type->value_or(std::string());
    bool wanted = false;
    for (std::string_view candidate : types) {
      wanted = wanted || name == candidate;
    }
    if (!wanted) {
      continue;
    }
    const json* params = find_at(chip, "/params");
    if (params != nullptr && !params->is_object()) {
      return std::unexpected(definition_error(pointer + "/params", msg::not_object));
    }
    // The params pointer refers into the document, so the entry must not outlive it.
    return std::optional<ChipEntry>(ChipEntry{pointer, name, params, i});
  }
  return std::optional<ChipEntry>();
}

Field<std::optional<DiskControllerConfig>> read_chip_flags(const json& document) {
  constexpr std::array<std::string_view, 1> types{"upd765a"};
  auto chip = find_chip(document, types);
  if (!chip) {
    return std::unexpected(std::move(chip.error()));
  }
  if (!chip->has_value()) {
    return std::optional<DiskControllerConfig>();
  }
  const std::string params = (*chip)->pointer + "/params";
  DiskControllerConfig config;
  if (auto read = read_bool(document, params + "/speedlock_hack", config.speedlock_hack); !read) {
    return std::unexpected(std::move(read.error()));
  }
  const std::string drive_pointer = params + "/drive_b";
  if (const json* drive = find_at(document, drive_pointer)) {
    const DriveChoice* choice = nullptr;
    for (const auto& candidate : drive_choices) {
      if (drive->is_string() && drive->get_ref<const std::string&>() == candidate.text) {
        choice = &candidate;
      }
    }
    // A value that is not text also ends here, since the loop compares strings only.
    if (choice == nullptr) {
      return std::unexpected(definition_error(drive_pointer, msg::drive_b_invalid));
    }
    config.drive_b = choice->geometry;
  }
  return std::optional<DiskControllerConfig>(config);
}

Field<std::optional<PsgConfig>> read_sound_chip_params(const json& document, std::uint32_t default_divider) {
  constexpr std::array<std::string_view, 3> types{"ay-3-8910", "ay-3-8912", "ym2149"};
  auto chip = find_chip(document, types);
  if (!chip) {
    return std::unexpected(std::move(chip.error()));
  }
  if (!chip->has_value()) {
    return std::optional<PsgConfig>();
  }
  const ChipEntry& entry = **chip;
  const std::string base = entry.pointer + "/params";
  PsgConfig config;
  config.is_ay_3_8912 = entry.type == "ay-3-8912";
  config.is_ym2149 = entry.type == "ym2149";

  const std::string divider_pointer = base + "/clock_divider";
  // Held in 64 bits until the range check is done: narrowed first, 4,294,967,297 would become 1
  // and pass. The caller's default goes through the same check.
  std::uint64_t divider = default_divider;
  // The null test must come first, because a chip without "params" is allowed and has nothing to
  // look in.
  if (entry.params != nullptr && entry.params->contains("clock_divider")) {
    auto read = read_unsigned(document, divider_pointer);
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    divider = *read;
  }
  if (divider < 1 || divider > max_clock_divider) {
    return std::unexpected(definition_error(divider_pointer, fmt::format(msg::divider_range, max_clock_divider)));
  }
  config.clock_divider = static_cast<std::uint32_t>(divider);

  if (entry.params != nullptr && entry.params->contains("port_a_input")) {
    const std::string port_pointer = base + "/port_a_input";
    auto read = read_unsigned(document, port_pointer);
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    // Checked before the cast to one byte, which would turn 256 into 0.
    if (*read > 255) {
      return std::unexpected(definition_error(port_pointer, msg::port_a_range));
    }
    config.port_a_input = static_cast<std::uint8_t>(*read);
  }

  const std::string stereo_pointer = base + "/stereo";
  if (const json* stereo = find_at(document, stereo_pointer)) {
    const std::string_view text = stereo->is_string() ? std::string_view(stereo->get_ref<const std::string&>()) : "";
    if (text == "abc") {
      config.stereo = StereoMode::abc;
    } else if (text == "acb") {
      config.stereo = StereoMode::acb;
    } else if (text != "mono") {
      return std::unexpected(definition_error(stereo_pointer, msg::stereo_invalid));
    }
  }
  return std::optional<PsgConfig>(config);
}

}  // namespace plena::sdk
