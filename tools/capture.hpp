#pragma once
#include <expected>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "session/video_frame.hpp"

namespace plena {

// Writes "<prefix>.bmp" with the frame and "<prefix>.json" with the record, its members
// in the order they were added. Stops at the first failure: a BMP that cannot be made
// or written leaves no JSON file; a failed JSON write keeps the BMP.
// Whether both files of a capture can be named at all, checked before a run so that a
// name too long for the file system is told before anything runs; the message is that of
// a failed write.
std::expected<void, std::string> check_capture_names(const std::filesystem::path& prefix);

std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record);

}  // namespace plena
