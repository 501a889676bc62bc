#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/log.hpp"

namespace plena::cli {

// Named after each option's first name; ids 0 to 9 are commands.
enum class OptionId : std::uint8_t {
  help,
  showusage,
  version,
  listfull,
  listmedia,
  listroms,
  verifyroms,
  validate,
  listsystems,
  systeminfo,
  machine,
  datadir,
  autoboot_command,
  autoboot_delay,
  basic_file,
  basic_method,
  window,
  nowindow,
  crt,
  frameblend,
  headless,
  frames,
  stop_after_load,
  input_file,
  output,
  capturefinal,
  trace,
  rewind,
  loglevel,
  verbose,
};
inline constexpr std::size_t option_count = 30;

constexpr bool is_command(OptionId id) { return static_cast<std::uint8_t>(id) <= 9; }

enum class ValueKind : std::uint8_t { none = 0, required = 1, optional = 2 };
enum class OptionGroup : std::uint8_t { commands = 0, machine_and_data = 1, window = 2, testing = 3 };
inline constexpr std::size_t option_group_count = 4;

// What one run of the program does: it opens the window, runs without one, or answers a
// command. Every option names the modes it has an effect in; in any other the run is refused.
enum class RunMode : std::uint8_t { window = 0, headless = 1, command = 2 };
inline constexpr std::size_t run_mode_count = 3;
using RunModes = std::uint8_t;
constexpr RunModes mode_bit(RunMode mode) { return static_cast<RunModes>(1u << static_cast<unsigned>(mode)); }
constexpr bool takes_mode(RunModes modes, RunMode mode) { return (modes & mode_bit(mode)) != 0; }

struct OptionSpec {
  OptionId id;
  std::array<std::string_view, 3> names;  // the first is the canonical one; the others may be empty
  ValueKind value_kind;
  std::string_view metavar;
  std::string_view description;
  OptionGroup group;
  RunModes modes;
};

// The 30 rows in id order: the parser and the usage text both read it.
std::span<const OptionSpec> option_table();
std::string_view option_group_name(OptionGroup group);

enum class BasicMethod : std::uint8_t { type = 0, inject = 1 };
enum class CrtMode : std::uint8_t { off = 0, fallback = 1, full = 2 };

inline constexpr std::uint64_t max_frames = 10000000;
inline constexpr std::uint64_t max_seconds = 3600;

struct Options {
  std::optional<OptionId> command;
  std::vector<OptionId> given;  // every option on the command line, once each, in the order first given
  std::optional<std::string> command_argument;
  std::vector<std::string> positionals;  // at most two
  std::optional<std::string> machine;
  bool headless = false;
  std::uint64_t frames = 100;
  bool frames_given = false;
  std::optional<std::uint64_t> stop_after_load;
  std::optional<std::filesystem::path> input_file;
  std::filesystem::path output = "plenumbra-headless";
  std::optional<std::filesystem::path> trace;
  bool rewind = false;
  std::optional<std::filesystem::path> datadir;
  std::string autoboot_command;
  std::uint64_t autoboot_delay = 0;
  std::optional<std::filesystem::path> basic_file;
  BasicMethod basic_method = BasicMethod::type;
  std::optional<CrtMode> crt;
  bool frameblend = false;
  std::optional<std::filesystem::path> capturefinal;
  bool fullscreen = false;
  LogLevel loglevel = LogLevel::info;
};

inline bool was_given(const Options& options, OptionId id) {
  for (const OptionId given : options.given) {
    if (given == id) return true;
  }
  return false;
}

}  // namespace plena::cli
