#include "app/second_stage.hpp"

#include "app/exit_codes.hpp"
#include "app/messages.hpp"

namespace plena::cli {

// Until the machine catalogue and the run roads exist every such request is refused.
int run_second_stage(const Options&, Logger& logger, std::ostream&) {
  logger.log(LogLevel::error, msg::not_available_yet);
  return exit_unsupported;
}

}  // namespace plena::cli
