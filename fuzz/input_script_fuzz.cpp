#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/input_script_reader.hpp"

// Any text gives a script or a message; with and without a keyboard.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)plena::cli::read_input_script(text, plena::find_keyboard_layout("zx-spectrum"));
  (void)plena::cli::read_input_script(text, nullptr);
  return 0;
}
