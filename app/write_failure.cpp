/*
 * Turns the errno of a failed write into a message text, with one mapping for standard output and
 * one for files.
 */
#include "app/write_failure.hpp"

#include <cerrno>

#include "app/messages.hpp"

namespace plena::cli {

std::string_view output_failure_reason(int error) {
  switch (error) {
    case ENOSPC: return msg::output_no_space;
    case EPIPE: return msg::output_closed;
    case EBADF: return msg::output_not_open;
    default: return msg::output_write_error;
  }
}

std::string_view file_write_failure_reason(int error) {
  switch (error) {
    case ENOSPC: return msg::file_no_space;
#ifdef EDQUOT  // not among the C library's errors on Windows
    case EDQUOT: return msg::file_no_quota;
#endif
    case EFBIG: return msg::file_too_big;
    // Also taken for the -1 that TraceBuffer keeps when a write failed without setting errno.
    default: return msg::output_write_error;
  }
}

void log_output_failure(const Logger& logger, int error) {
  logger.error(msg::output_not_written, output_failure_reason(error));
}

}  // namespace plena::cli
