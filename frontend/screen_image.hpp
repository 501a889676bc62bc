#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "config/ui_preferences.hpp"
#include "frontend/picture_fit.hpp"
#include "session/frame_image.hpp"

// The shown frame as a picture file: the part of it that is shown and the shape it is
// shown in. Pure arithmetic over frames, shared by the picture pass, screenshots and the
// clipboard.
namespace plena::frontend {

// The machine's screen with its border, kept inside the frame; the whole frame when the
// crop does not apply or would leave nothing.
CropRect visible_rect(const ScreenCrop& crop, std::uint32_t width, std::uint32_t height);

// The display aspect of a width x height frame under the aspect preference: the frame's
// own (w / h when it gives none), w / h for square pixels, or the one that shows the
// visible part at 4:3.
double display_aspect(config::AspectMode mode, double frame_aspect, std::uint32_t width, std::uint32_t height,
                      const CropRect& visible);

// The frame as a BMP file, enlarged along one axis so that its pixels have the shape the
// aspect gives to a full_width x full_height picture; a factor within 10 % of a whole
// number is taken as that number.
std::expected<std::vector<std::uint8_t>, std::string> encode_with_aspect(double aspect, std::uint32_t full_width,
                                                                         std::uint32_t full_height,
                                                                         const VideoFrame& frame);

}  // namespace plena::frontend
