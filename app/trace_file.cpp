#include "app/trace_file.hpp"

#include <cerrno>
#include <system_error>

#include "app/messages.hpp"
#include "app/write_failure.hpp"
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

TraceFile::TraceFile(const std::filesystem::path& path) : path_(path) {
  if (buffer_.open(path, std::ios::out | std::ios::binary | std::ios::trunc) == nullptr)
    stream_.setstate(std::ios::failbit);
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
  if (!file->opened()) return std::unexpected(path_to_utf8(*path));
  sink = trace_line_writer{&file->stream()};
  return {};
}

bool finish_trace(std::optional<TraceFile>& file, const Logger& logger) {
  if (!file || file->close()) return true;
  logger.error(msg::trace_not_written, path_to_utf8(file->path()), file_write_failure_reason(file->write_error()));
  // Only a file of our own making goes: a device or a link named as the trace stays.
  std::error_code ec;
  if (std::filesystem::symlink_status(file->path(), ec).type() == std::filesystem::file_type::regular)
    std::filesystem::remove(file->path(), ec);
  return false;
}

}  // namespace plena::cli
