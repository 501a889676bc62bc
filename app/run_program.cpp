/*
 * Answers the three text commands without the data folder or machine catalogue the second stage
 * needs, and turns every outcome into an exit code.
 */
#include "app/run_program.hpp"

#include <cerrno>
#include <exception>

#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "app/second_stage.hpp"
#include "app/usage.hpp"
#include "app/write_failure.hpp"

namespace plena::cli {

int run_program(const Options& options, Logger& logger, std::ostream& out) {
  try {
    // An empty command equals none of these, so the dereference below has a value.
    if (options.command == OptionId::help || options.command == OptionId::showusage ||
        options.command == OptionId::version) {
      // A write that succeeds leaves errno alone, so only the failed one can set it here.
      errno = 0;
      switch (*options.command) {
        case OptionId::help: out << short_help_text(); break;
        case OptionId::showusage: out << print_usage(); break;
        default: out << version_text(); break;
      }
      // Buffered text may fail only when flushed, so the stream is tested afterwards.
      out.flush();
      if (!out.fail()) return exit_success;  // fail() includes bad()
      log_output_failure(logger, errno);
      return exit_output_failed;
    }
    return run_second_stage(options, logger, out);
  } catch (const std::exception& e) {
    logger.log(LogLevel::error, msg::internal_error, e.what());
  } catch (...) {
    logger.log(LogLevel::error, msg::internal_error_unknown);
  }
  // Only the two handlers lead here.
  return exit_internal;
}

}  // namespace plena::cli
