/*
 * Judges a machine definition and turns boot text into timed key presses. Both functions report
 * trouble as text: check_definition gives only the first rule broken, or nullopt when none is, and
 * split_boot_keys hands on the parser's own error.
 */
#include <array>

#include "cores/cpc/cpc_messages.hpp"
#include "cores/cpc/definition_reader.hpp"

namespace plena::cores::cpc {

std::optional<std::string> check_definition(const CpcConfig& config) {
  if (config.ram_extra_banks >= 2) {
    return std::string(msg::ram_size);
  }
  // Refused both ways: type 3 without the ASIC, and the ASIC with any other type.
  if ((config.crtc_type == 3) != config.has_asic) {
    return std::string(msg::crtc_type_3);
  }
  // Drive B's geometry matters only when controller and drive are both present; otherwise its
  // fields may hold anything.
  if (config.has_fdc && config.drive_b_present &&
      (config.drive_b_sides < 1 || config.drive_b_sides > 2 ||
       (config.drive_b_cylinders != 40 && config.drive_b_cylinders != 80))) {
    return std::string(msg::drive_b_geometry);
  }
  if (config.keyboard_layout == nullptr || config.keyboard_layout->rows != 10) {
    return std::string(msg::keyboard_rows);
  }
  return std::nullopt;
}

std::expected<std::vector<KeyPress>, std::string> split_boot_keys(std::string_view text, const KeyboardLayout& layout) {
  // The Plus menu is driven by the function keys, which no character types.
  static constexpr std::array<KeyToken, 10> function_keys{{
      {"{f0}", {"f0", {}}},
      {"{f1}", {"f1", {}}},
      {"{f2}", {"f2", {}}},
      {"{f3}", {"f3", {}}},
      {"{f4}", {"f4", {}}},
      {"{f5}", {"f5", {}}},
      {"{f6}", {"f6", {}}},
      {"{f7}", {"f7", {}}},
      {"{f8}", {"f8", {}}},
      {"{f9}", {"f9", {}}},
  }};
  auto parsed = parse_typed_text(text, layout, function_keys);
  if (!parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  return hold_keys(*parsed, 2, 2);
}

}  // namespace plena::cores::cpc
