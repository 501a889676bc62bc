#include "app/catalogue_commands.hpp"

#include <cerrno>
#include <optional>
#include <string_view>

#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "app/write_failure.hpp"
#include "tools/definition_check.hpp"
#include "tools/listing_frame.hpp"
#include "tools/machine_info.hpp"
#include "tools/machine_listings.hpp"
#include "tools/rom_verification.hpp"
#include "util/path_text.hpp"

namespace plena::cli {

namespace {

int print_catalogue(const Options& options, Logger& logger, Launcher& launcher, std::ostream& out) {
  const auto& machines = launcher.catalogue.definitions;
  std::optional<std::string_view> pattern;
  if (options.command_argument) pattern = *options.command_argument;
  switch (*options.command) {
    case OptionId::listfull: return list_machines(machines, pattern, out);
    case OptionId::listmedia: return list_media(machines, pattern, out);
    case OptionId::listroms: return list_roms(machines, pattern, out);
    case OptionId::verifyroms:
      logger.info(msg::checking_roms, path_message_text(launcher.folders.bios));
      // A ROM the index misses is looked for in the files before the list calls it missing.
      for (const MachineDefinition* definition : filter_machines(machines, pattern))
        if (!launcher.missing_bios(*definition).empty()) break;
      return verify_roms(machines, launcher.bios_index(), pattern, out);
    case OptionId::validate:
      return validate_definitions(machines, launcher.catalogue.issues, launcher.translations, out);
    case OptionId::listsystems: return list_systems(machines, launcher.cores, out);
    case OptionId::systeminfo:
      return show_system_info(machines, options.command_argument.value_or(std::string()), launcher.cores, logger, out);
    default: return exit_internal;  // help, showusage and version are answered before this stage
  }
}

}  // namespace

int run_catalogue_command(const Options& options, Logger& logger, Launcher& launcher, std::ostream& out) {
  // A write that succeeds leaves errno alone, so only the failed one can set it here.
  errno = 0;
  const int code = print_catalogue(options, logger, launcher, out);
  const int error = errno;
  if (code == exit_output_failed && out.fail()) log_output_failure(logger, error);
  return code;
}

}  // namespace plena::cli
