#pragma once
#include <span>
#include <string_view>

#include "data/embedded_data.hpp"

namespace plena {

// The pictures compiled into the program (PNG files under data/pictures/), ordered by path.
std::span<const EmbeddedFile> embedded_pictures();

// The bytes of the picture at `path` (for example "pictures/about-banner.png"); empty when
// the table has no such picture.
std::string_view embedded_picture(std::string_view path) noexcept;

}  // namespace plena
