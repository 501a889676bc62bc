#include "app/run_setup.hpp"

#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/headless_road.hpp"
#include "app/messages.hpp"
#include "defs/keyboard_layout.hpp"
#include "tools/input_script_reader.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::cli {

namespace {

constexpr std::uint64_t command_file_limit = 1048576;

}  // namespace

std::expected<void, std::string> fill_session_config(const Options& options, SessionConfig& config) {
  config.type_text = options.autoboot_command;
  config.type_at_frame =
      seconds_to_frames(options.autoboot_delay, config.definition != nullptr ? config.definition->refresh_hz : 0.0);

  if (options.basic_file) {
    auto bytes = read_file(*options.basic_file, command_file_limit);
    if (!bytes) {
      return std::unexpected(
          fmt::format(msg::basic_file_failed, path_to_utf8(*options.basic_file), file_error_text(bytes.error())));
    }
    BasicProgram program;
    program.text = decode_text(*bytes);
    program.options.method = options.basic_method == BasicMethod::inject ? TypingMethod::inject : TypingMethod::type;
    config.basic_program = std::move(program);
  }

  if (options.input_file) {
    const std::string path = path_to_utf8(*options.input_file);
    auto bytes = read_file(*options.input_file, command_file_limit);
    if (!bytes) return std::unexpected(fmt::format(msg::input_file_failed, path, file_error_text(bytes.error())));
    const KeyboardLayout* layout =
        config.definition != nullptr ? find_keyboard_layout(config.definition->input.keyboard) : nullptr;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Without a definition nothing is known of the ports, and the core judges each input.
    std::optional<InputPorts> ports;
    if (config.definition != nullptr) {
      ports = InputPorts{layout != nullptr, static_cast<std::uint32_t>(config.definition->input.joysticks.size())};
    }
    auto script = read_input_script(text, layout, ports ? &*ports : nullptr);
    if (!script) return std::unexpected(fmt::format(msg::input_file_failed, path, script.error()));
    config.input_script = std::move(*script);
  }

  config.rewind_enabled = options.rewind;
  return {};
}

}  // namespace plena::cli
