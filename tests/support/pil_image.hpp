#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace plena::test {

// The Python interpreter that has PIL, or empty when none has.
std::string python_with_pil();

// How PIL reads an image file: "<width> <height> <mode>", or "error" when it cannot; none
// when no Python with PIL is there.
std::optional<std::string> pil_image_shape(const std::filesystem::path& path);

}  // namespace plena::test
