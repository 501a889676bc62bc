#include "app/trace_file.hpp"

#include "util/path_text.hpp"

namespace plena::cli {

TraceFile::TraceFile(const std::filesystem::path& path)
    : stream_(path, std::ios::out | std::ios::binary | std::ios::trunc) {}

bool TraceFile::close() {
  if (stream_.is_open()) stream_.close();  // close flushes and records a failed flush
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

}  // namespace plena::cli
