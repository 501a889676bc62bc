#include "app/catalogue_commands.hpp"

#include "app/exit_codes.hpp"
#include "app/messages.hpp"

namespace plena::cli {

// The listings are not part of this build yet.
int run_catalogue_command(const Options&, Logger& logger, Launcher&, std::ostream&) {
  logger.log(LogLevel::error, msg::listings_missing);
  return exit_unsupported;
}

}  // namespace plena::cli
