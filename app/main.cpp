/*
 * Readies the process and its console, parses the arguments, and either hands the parsed options
 * to run_program or reports the parse error with a hint.
 */
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/console.hpp"
#include "app/exit_codes.hpp"
#include "app/messages.hpp"
#include "app/parser.hpp"
#include "app/run_program.hpp"
#include "util/log.hpp"

int main(int argc, char** argv) {
  plena::cli::restrict_library_search();
  plena::cli::attach_console();

  const std::vector<std::string> texts = plena::cli::command_line_arguments(argc, argv);
  // These views point into texts, which must stay alive and unchanged while they are used.
  const std::vector<std::string_view> args(texts.begin(), texts.end());

  const auto parsed = plena::cli::parse_command_line(args);
  plena::Logger logger{plena::stderr_log_sink, parsed ? parsed->loglevel : plena::LogLevel::info};
  if (parsed) return plena::cli::run_program(*parsed, logger, std::cout);

  logger.log(plena::LogLevel::error, "{}", parsed.error());
  logger.log_text(plena::LogLevel::info, plena::cli::msg::hint);
  return plena::cli::exit_command_line;
}
