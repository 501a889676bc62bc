#pragma once
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "util/log.hpp"

namespace plena::cli {

// A file buffer that keeps the error of its first failed write. errno belongs to the
// thread, so it is read where the write fails: on the emulation thread during the run.
class TraceBuffer : public std::filebuf {
 public:
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* s, std::streamsize n) override;
  int sync() override;

 private:
  void keep_error();
  int error_ = 0;
};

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
  const std::filesystem::path& path() const { return path_; }
  // Why the file could not be opened; nothing when it was.
  std::error_code open_error() const { return open_error_; }
  // errno of the first write that failed; 0 while none failed.
  int write_error() const { return buffer_.error(); }
  // Flushes and closes; false when a write or the final flush failed.
  bool close();

 private:
  std::filesystem::path path_;
  std::error_code open_error_;
  TraceBuffer buffer_;
  std::ostream stream_{&buffer_};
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
// UTF-8 and the system's reason; `file` then keeps the failed file and the sink is
// untouched.
std::expected<void, std::string> open_trace(const std::optional<std::filesystem::path>& path,
                                            std::optional<TraceFile>& file, TraceSink& sink);

// Closes the trace after the run. When it could not be written whole, logs its path and
// the reason and removes the regular file it left, also where a link named as the trace
// leads, so no cut or empty trace stays behind, and answers false.
bool finish_trace(std::optional<TraceFile>& file, const Logger& logger);

}  // namespace plena::cli
