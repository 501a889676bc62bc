#pragma once
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plena::cli {

// The trace file of a run. The main thread opens it before the session starts and
// closes it after the session has ended; in between only the emulation thread writes.
class TraceFile {
 public:
  // Truncates an existing file; creates no folder.
  explicit TraceFile(const std::filesystem::path& path);
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  bool opened() const { return !stream_.fail(); }
  std::ostream& stream() { return stream_; }
  // Flushes and closes; false when a write or the final flush failed.
  bool close();

 private:
  std::ofstream stream_;
};

// The session's trace sink: each line as it came, then one line feed. It neither flushes
// nor checks; a failure stays in the stream's state until the file is closed.
struct trace_line_writer {
  std::ostream* stream = nullptr;
  void operator()(std::string_view line) const;
};

using TraceSink = std::function<void(std::string_view)>;

// With a trace path, replaces the file held in `file` by a new one on that path and the
// sink by its line writer. Nothing changes without a path. The error is the path as
// UTF-8; `file` then keeps the failed file and the sink is untouched.
std::expected<void, std::string> open_trace(const std::optional<std::filesystem::path>& path,
                                            std::optional<TraceFile>& file, TraceSink& sink);

}  // namespace plena::cli
