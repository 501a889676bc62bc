#pragma once
#include <expected>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "app/trace_file.hpp"
#include "session/session_config.hpp"

namespace plena::cli {

// With the trace option, opens the trace file into `file` and points the
// configuration's trace sink at it; the error is the path as UTF-8.
std::expected<void, std::string> attach_trace(const Options& options, std::optional<TraceFile>& file,
                                              SessionConfig& config);

}  // namespace plena::cli
