#include "app/run_setup.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/headless_road.hpp"
#include "app/messages.hpp"
#include "defs/input_section.hpp"
#include "defs/keyboard_layout.hpp"
#include "defs/option_values.hpp"
#include "devices/program_lines.hpp"
#include "devices/typing_options.hpp"
#include "tools/input_script_reader.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"

namespace plena::cli {

namespace {

constexpr std::uint64_t command_file_limit = 1048576;

// The device on each joystick port once the chosen options and the script's are applied;
// empty when they do not apply, which the session then reports itself.
std::vector<std::string> port_devices(const MachineDefinition& definition, const OptionValues& chosen,
                                      const std::vector<std::pair<std::string, nlohmann::json>>& script_options) {
  OptionValues values = chosen;
  for (const auto& [id, value] : script_options) values[id] = value;
  const auto document = apply_option_values(definition, values);
  if (!document) return {};
  const auto section = parse_input_section(*document);
  if (!section) return {};
  return section->joysticks;
}

}  // namespace

std::expected<void, std::string> fill_session_config(const Options& options, SessionSetup& setup) {
  SessionConfig& config = setup.config;
  config.type_text = options.autoboot_command;
  config.type_at_frame =
      seconds_to_frames(options.autoboot_delay, config.definition != nullptr ? config.definition->refresh_hz : 0.0);

  if (options.basic_file) {
    auto bytes = read_file(*options.basic_file, command_file_limit);
    if (!bytes) {
      return std::unexpected(
          fmt::format(msg::basic_file_failed, path_message_text(*options.basic_file), file_error_text(bytes.error())));
    }
    BasicProgram program;
    program.text = decode_text(*bytes);
    program.options.method = options.basic_method == BasicMethod::inject ? TypingMethod::inject : TypingMethod::type;
    // A start-up program is loaded whole or not at all: the first line refused ends it.
    program.options.on_syntax_error = TypingErrorAction::stop;
    // A character the Spectrum has not got would leave the line changed.
    program.options.on_unknown_char = TypingErrorAction::stop;
    config.basic_program = std::move(program);
  }

  if (options.input_file) {
    const std::string path = path_message_text(*options.input_file);
    auto bytes = read_file(*options.input_file, command_file_limit);
    if (!bytes) return std::unexpected(fmt::format(msg::input_file_failed, path, file_error_text(bytes.error())));
    const KeyboardLayout* layout =
        config.definition != nullptr ? find_keyboard_layout(config.definition->input.keyboard) : nullptr;
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Without a definition nothing is known of the ports, and the core judges each input.
    std::optional<InputPorts> ports;
    if (config.definition != nullptr) {
      ports = InputPorts{layout != nullptr, static_cast<std::uint32_t>(config.definition->input.joysticks.size()), {}};
    }
    const std::optional<std::uint64_t> frames = options.headless ? std::optional(options.frames) : std::nullopt;
    auto script = read_input_script(text, layout, ports ? &*ports : nullptr, frames);
    if (!script) return std::unexpected(fmt::format(msg::input_file_failed, path, script.error()));
    // What each port holds is known once the script's own options are counted: they are
    // set before the first frame and may connect a device or remove one.
    if (ports) ports->devices = port_devices(*config.definition, setup.option_values, script->options);
    if (ports && std::ranges::find(ports->devices, "none") != ports->devices.end()) {
      script = read_input_script(text, layout, &*ports, frames);
      if (!script) return std::unexpected(fmt::format(msg::input_file_failed, path, script.error()));
    }
    config.input_script = std::move(*script);
  }

  config.rewind_enabled = options.rewind;
  return {};
}

std::optional<std::string> start_program_refusal(const Options& options, const SessionConfig& config) {
  if (!options.basic_file || !config.basic_program) return std::nullopt;
  // Both methods need a number on every line: the editor would run an unnumbered line as a
  // command at once, and the injector cannot place it.
  const std::string path = path_message_text(*options.basic_file);
  const std::vector<NumberedLine> lines = split_text_lines(config.basic_program->text);
  if (lines.empty()) return fmt::format(msg::basic_file_no_lines, path);
  for (const NumberedLine& line : lines) {
    if (!read_line_number(line.text)) return fmt::format(msg::basic_file_unnumbered, line.source_line, path);
  }
  return std::nullopt;
}

}  // namespace plena::cli
