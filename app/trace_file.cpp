#include "app/trace_file.hpp"

#include <cerrno>
#include <system_error>

#include "app/messages.hpp"
#include "app/write_failure.hpp"
#include "util/file_io.hpp"
#include "util/path_text.hpp"

namespace plena::cli {

void TraceBuffer::keep_error() {
  if (error_ == 0) error_ = errno != 0 ? errno : -1;
}

TraceBuffer::int_type TraceBuffer::overflow(int_type c) {
  errno = 0;
  const int_type result = std::filebuf::overflow(c);
  if (traits_type::eq_int_type(result, traits_type::eof())) keep_error();
  return result;
}

std::streamsize TraceBuffer::xsputn(const char_type* s, std::streamsize n) {
  errno = 0;
  const std::streamsize written = std::filebuf::xsputn(s, n);
  if (written < n) keep_error();
  return written;
}

int TraceBuffer::sync() {
  errno = 0;
  const int result = std::filebuf::sync();
  if (result != 0) keep_error();
  return result;
}

namespace {

// The system's reason for a trace that could not be opened, `error` being the C library's.
std::error_code open_failure(const std::filesystem::path& path, int error) {
#ifdef _WIN32
  // The C runtime tells a file another program holds as no permission; the system's own
  // call tells it as it is.
  if (const std::error_code why = open_for_writing(path)) return why;
#else
  (void)path;
#endif
  return {error != 0 ? error : EIO, std::generic_category()};
}

}  // namespace

TraceFile::TraceFile(const std::filesystem::path& path) : path_(path) {
  errno = 0;
  if (buffer_.open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr) {
    open_error_ = open_failure(path, errno);
    stream_.setstate(std::ios::failbit);
  }
}

bool TraceFile::close() {
  // Closing flushes; a failed flush is recorded like a failed write.
  if (buffer_.is_open() && buffer_.close() == nullptr) stream_.setstate(std::ios::badbit);
  return !stream_.fail() && !stream_.bad();
}

void trace_line_writer::operator()(std::string_view line) const {
  stream->write(line.data(), static_cast<std::streamsize>(line.size()));
  stream->put('\n');
}

std::expected<void, std::string> open_trace(const std::optional<std::filesystem::path>& path,
                                            std::optional<TraceFile>& file, TraceSink& sink) {
  if (!path) return {};
  file.reset();
  file.emplace(*path);
  if (!file->opened()) {
    return std::unexpected(path_message_text(*path) + ": " + system_reason_text(file->open_error()));
  }
  sink = trace_line_writer{&file->stream()};
  return {};
}

bool finish_trace(std::optional<TraceFile>& file, const Logger& logger) {
  if (!file || file->close()) return true;
  logger.error(msg::trace_not_written, path_message_text(file->path()), file_write_failure_reason(file->write_error()));
  // What was cut short goes wherever it was written: a link named as the trace stays, the
  // file it names goes.
  const std::filesystem::path written = written_file_of(file->path());
  std::error_code ec;
  if (std::filesystem::symlink_status(written, ec).type() == std::filesystem::file_type::regular)
    std::filesystem::remove(written, ec);
  return false;
}

}  // namespace plena::cli
