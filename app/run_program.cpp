#include "app/run_program.hpp"

#include <exception>

#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "app/second_stage.hpp"
#include "app/usage.hpp"

namespace plena::cli {

int run_program(const Options& options, Logger& logger, std::ostream& out) {
  try {
    if (options.command == OptionId::help || options.command == OptionId::showusage ||
        options.command == OptionId::version) {
      switch (*options.command) {
        case OptionId::help: out << short_help_text(); break;
        case OptionId::showusage: out << print_usage(); break;
        default: out << version_text(); break;
      }
      out.flush();
      return out.fail() ? exit_output_failed : exit_success;  // fail() includes bad()
    }
    return run_second_stage(options, logger, out);
  } catch (const std::exception& e) {
    logger.log(LogLevel::error, msg::internal_error, e.what());
  } catch (...) {
    logger.log(LogLevel::error, msg::internal_error_unknown);
  }
  return exit_internal;
}

}  // namespace plena::cli
