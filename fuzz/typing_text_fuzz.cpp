#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cores/spectrum/spectrum_typer.hpp"
#include "defs/keyboard_layout.hpp"
#include "devices/program_lines.hpp"
#include "devices/typed_text.hpp"
#include "devices/typing_options.hpp"
#include "devices/typing_status.hpp"

// Any text typed by a user, given as boot keys, loaded as a program or read as a typing
// record gives keys, lines, a record or a message, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)plena::text_to_keys(text, *plena::find_keyboard_layout("zx-spectrum"));
  (void)plena::cores::spectrum::parse_spectrum_boot_keys(text);
  auto lines = plena::split_text_lines(text);
  (void)plena::starts_with_line_number(text);
  (void)plena::number_lines(lines, {10, 10}, 9999);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_discarded()) {
    (void)plena::read_typing_options(json);
    (void)plena::read_typing_status(json);
  }
  return 0;
}
