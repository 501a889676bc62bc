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
std::expected<void, std::string> write_capture(const std::filesystem::path& prefix, const VideoFrame& frame,
                                               const nlohmann::ordered_json& record);

}  // namespace plena
