#include "app/attach_trace.hpp"

namespace plena::cli {

std::expected<void, std::string> attach_trace(const Options& options, std::optional<TraceFile>& file,
                                              SessionConfig& config) {
  return open_trace(options.trace, file, config.trace_sink);
}

}  // namespace plena::cli
