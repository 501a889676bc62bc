#include "app/attach_trace.hpp"

#include "util/file_io.hpp"
#include "util/path_text.hpp"

namespace plena::cli {

std::expected<void, std::string> attach_trace(const Options& options, std::optional<TraceFile>& file,
                                              SessionConfig& config) {
  // Opening a named pipe would wait for a reader; what is not a file the user may have
  // overwritten stays as it is.
  if (options.trace) {
    if (auto checked = check_write_target(*options.trace); !checked) {
      return std::unexpected(path_message_text(*options.trace) + ": " + checked.error().reason);
    }
  }
  return open_trace(options.trace, file, config.trace_sink);
}

}  // namespace plena::cli
