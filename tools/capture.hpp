#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "session/video_frame.hpp"
#include "util/file_write_calls.hpp"

namespace plena {

// Whether both files of a capture can be written, checked before a run so that a name
// too long for the file system, a target that is no file or is protected, or a folder on
// the way that cannot take them is told before anything runs; the message is that of a
// failed write. Nothing is made.
std::expected<void, std::string> check_capture_names(const std::filesystem::path& prefix);

// Writes "<prefix>.bmp" with the frame and "<prefix>.json" with the record, its members
// in the order they were added. Both or neither: on any failure no file of the new capture
// is left, and an earlier pair it was to replace stays whole.
std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record);
// The same through the given file-system calls.
std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record, FileWriteCalls& calls);

}  // namespace plena
