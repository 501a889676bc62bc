#include "app/parser.hpp"

#include <fmt/format.h>

#include <initializer_list>
#include <system_error>
#include <utility>

#include "app/messages.hpp"
#include "util/ascii.hpp"
#include "util/path_text.hpp"
#include "util/text_decode.hpp"
#include "util/user_text.hpp"

namespace plena::cli {

namespace {

bool looks_like_option(std::string_view arg) { return arg.size() >= 2 && arg[0] == '-'; }

const OptionSpec* find_option(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const OptionSpec& spec : option_table()) {
    for (std::string_view candidate : spec.names) {
      if (!candidate.empty() && candidate == name) return &spec;
    }
  }
  return nullptr;
}

// Digits only (no sign, blanks or prefix), in unsigned 64-bit arithmetic.
std::optional<std::uint64_t> parse_number(std::string_view text, std::uint64_t low, std::uint64_t high) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::string process_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      out.push_back(text[i + 1] == 'n' ? '\n' : '\\');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Keyword values are compared exactly: "INFO" is not "info".
template <typename T>
std::optional<T> keyword(std::string_view value, std::initializer_list<std::pair<std::string_view, T>> words) {
  for (const auto& [word, result] : words) {
    if (word == value) return result;
  }
  return std::nullopt;
}

// Whether a path given as text ends in a file name rather than in a folder.
bool file_name_part(std::string_view text) {
#ifdef _WIN32
  constexpr std::string_view separators = "/\\:";
#else
  constexpr std::string_view separators = "/";
#endif
  const auto last_separator = text.find_last_of(separators);
  const std::string_view last = last_separator == std::string_view::npos ? text : text.substr(last_separator + 1);
  return !last.empty() && last != "." && last != "..";
}

std::string fail(std::string_view text) { return std::string(text); }

template <typename... Args>
std::string fail(fmt::format_string<Args...> format, Args&&... args) {
  return fmt::format(format, std::forward<Args>(args)...);
}

// Stores the value of a non-command option; returns an error message or nothing.
std::optional<std::string> store_value(Options& o, const OptionSpec& spec,
                                       const std::optional<std::string_view>& value) {
  const std::string_view v = value.value_or(std::string_view());
  // Where a path must be Unicode (Windows) one that is not makes the conversion throw; on
  // the command line that is the user's mistake, not an internal error.
  auto to_path = [&](std::optional<std::filesystem::path>& field) -> std::optional<std::string> {
    try {
      field = argument_path(v);
    } catch (const std::system_error&) {
      return fail(msg::value_not_utf8, spec.names[0]);
    }
    return std::nullopt;
  };
  // An empty data root would quietly be the current folder; an empty file name, or a
  // prefix that ends in a folder, would write files named only by their extension.
  const bool names_a_file =
      spec.id == OptionId::trace || spec.id == OptionId::output || spec.id == OptionId::capturefinal;
  if ((spec.id == OptionId::datadir || names_a_file) && v.empty()) {
    return fail(msg::missing_value, spec.names[0], spec.metavar);
  }
  if (names_a_file && !file_name_part(v)) return fail(msg::prefix_without_name, spec.names[0], valid_utf8_text(v));
  switch (spec.id) {
    case OptionId::machine: o.machine = std::string(v); break;
    case OptionId::datadir: return to_path(o.datadir);
    case OptionId::basic_file: return to_path(o.basic_file);
    case OptionId::input_file: return to_path(o.input_file);
    case OptionId::capturefinal: return to_path(o.capturefinal);
    case OptionId::trace: return to_path(o.trace);
    case OptionId::output: {
      std::optional<std::filesystem::path> path;
      if (auto error = to_path(path)) return error;
      o.output = std::move(*path);
      break;
    }
    case OptionId::autoboot_command: o.autoboot_command = process_escapes(v); break;
    case OptionId::autoboot_delay: {
      const auto n = parse_number(v, 0, max_seconds);
      if (!n) return fail(msg::autoboot_delay_range, max_seconds);
      o.autoboot_delay = *n;
      break;
    }
    case OptionId::frames: {
      const auto n = parse_number(v, 1, max_frames);
      if (!n) return fail(msg::frames_range, max_frames);
      o.frames = *n;
      o.frames_given = true;
      break;
    }
    case OptionId::stop_after_load: {
      const auto n = parse_number(v, 0, max_seconds);
      if (!n) return fail(msg::stop_after_load_range, max_seconds);
      o.stop_after_load = *n;
      break;
    }
    case OptionId::basic_method: {
      const auto m = keyword<BasicMethod>(v, {{"type", BasicMethod::type}, {"inject", BasicMethod::inject}});
      if (!m) return fail(msg::basic_method_values);
      o.basic_method = *m;
      break;
    }
    case OptionId::crt:
      o.crt = keyword<CrtMode>(v, {{"off", CrtMode::off}, {"fallback", CrtMode::fallback}, {"full", CrtMode::full}});
      if (!o.crt) return fail(msg::crt_values);
      break;
    case OptionId::loglevel: {
      const auto level = keyword<LogLevel>(
          v,
          {{"debug", LogLevel::debug}, {"info", LogLevel::info}, {"warn", LogLevel::warn}, {"error", LogLevel::error}});
      if (!level) return fail(msg::loglevel_values);
      o.loglevel = *level;
      break;
    }
    case OptionId::verbose: o.loglevel = LogLevel::debug; break;
    case OptionId::window: o.fullscreen = false; break;
    case OptionId::nowindow: o.fullscreen = true; break;
    case OptionId::frameblend: o.frameblend = true; break;
    case OptionId::headless: o.headless = true; break;
    case OptionId::rewind: o.rewind = true; break;
    default: break;
  }
  return std::nullopt;
}

std::string mode_refusal(const OptionSpec& spec, RunMode mode, std::optional<OptionId> command) {
  const std::string_view name = spec.names[0];
  switch (mode) {
    case RunMode::command:
      return fail(msg::not_with_command, name, option_table()[static_cast<std::size_t>(command.value())].names[0]);
    case RunMode::headless:
      switch (spec.id) {
        case OptionId::capturefinal: return fail(msg::capturefinal_needs_window);
        case OptionId::crt: return fail(msg::crt_needs_window);
        case OptionId::frameblend: return fail(msg::frameblend_needs_window);
        default: return fail(msg::window_needs_window, name);
      }
    case RunMode::window:
      switch (spec.id) {
        case OptionId::output: return fail(msg::output_needs_headless);
        case OptionId::rewind: return fail(msg::rewind_needs_headless);
        default: return fail(msg::needs_headless, name);
      }
  }
  return fail(msg::needs_headless, name);
}

}  // namespace

std::expected<Options, std::string> parse_command_line(std::span<const std::string_view> args) {
  Options o;
  bool options_on = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_on && arg == "--") {
      options_on = false;
      continue;
    }
    if (options_on && looks_like_option(arg)) {
      std::string_view rest = arg.substr(1);
      if (!rest.empty() && rest[0] == '-') rest.remove_prefix(1);
      std::optional<std::string_view> value;
      const auto eq = rest.find('=');
      if (eq != std::string_view::npos) {
        value = rest.substr(eq + 1);
        rest = rest.substr(0, eq);
      }
      const OptionSpec* spec = find_option(ascii_lower(rest));
      if (spec == nullptr) return std::unexpected(fail(msg::unknown_option, quoted_user_text(arg)));
      if (spec->value_kind == ValueKind::none && value) {
        return std::unexpected(fail(msg::takes_no_value, spec->names[0]));
      }
      if (spec->value_kind != ValueKind::none && !value && i + 1 < args.size() && !looks_like_option(args[i + 1])) {
        value = args[++i];
      }
      if (spec->value_kind == ValueKind::required && !value) {
        return std::unexpected(fail(msg::missing_value, spec->names[0], spec->metavar));
      }
      if (!was_given(o, spec->id)) o.given.push_back(spec->id);
      if (is_command(spec->id)) {
        if (o.command && *o.command != spec->id) return std::unexpected(fail(msg::one_command));
        o.command = spec->id;
        if (value) o.command_argument = std::string(*value);
        continue;
      }
      if (auto error = store_value(o, *spec, value)) return std::unexpected(std::move(*error));
      continue;
    }
    if (o.positionals.size() >= 2) return std::unexpected(fail(msg::too_many_arguments, quoted_user_text(arg)));
    // A free argument that is not UTF-8 is kept as its bytes: it may name a file (a name in
    // another code page), and as a machine's name it is refused, escaped, as any unknown one.
    o.positionals.emplace_back(arg);
  }
  // A command answers and ends: a free argument beside it would be dropped unread.
  if (o.command && !o.positionals.empty()) {
    const OptionSpec& spec = option_table()[static_cast<std::size_t>(*o.command)];
    if (spec.metavar.empty()) {
      return std::unexpected(
          fail(msg::command_takes_no_argument, quoted_user_text(o.positionals.front()), spec.names[0]));
    }
    return std::unexpected(
        fail(msg::command_takes_one_argument, quoted_user_text(o.positionals.front()), spec.names[0], spec.metavar));
  }
  // An option the run would not use is refused before anything starts, rather than
  // dropped without a word.
  const RunMode mode = o.command ? RunMode::command : o.headless ? RunMode::headless : RunMode::window;
  for (const OptionId id : o.given) {
    const OptionSpec& spec = option_table()[static_cast<std::size_t>(id)];
    if (!takes_mode(spec.modes, mode)) return std::unexpected(mode_refusal(spec, mode, o.command));
  }
  if (was_given(o, OptionId::autoboot_delay) && !was_given(o, OptionId::autoboot_command) && !o.basic_file) {
    return std::unexpected(fail(msg::autoboot_delay_needs_text));
  }
  if (was_given(o, OptionId::basic_method) && !o.basic_file) return std::unexpected(fail(msg::basic_method_needs_file));
  // Without a frame limit the user closes the window, and the frame shown last is not
  // one the run can promise to have captured.
  if (o.capturefinal && !o.frames_given) return std::unexpected(fail(msg::capturefinal_needs_frames));
  return o;
}

}  // namespace plena::cli
