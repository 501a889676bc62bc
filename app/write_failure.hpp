#pragma once
#include <string_view>

#include "util/log.hpp"

namespace plena::cli {

// Why the standard output took no more text, from the error of the write that failed.
std::string_view output_failure_reason(int error);

// Why a file took no more text, from the error of the write that failed.
std::string_view file_write_failure_reason(int error);

// Logs that the standard output failed and why; `error` is errno after the failed write.
void log_output_failure(const Logger& logger, int error);

}  // namespace plena::cli
