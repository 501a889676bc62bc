/*
 * Finds a compiled-in picture by scanning the table for an exact path.
 */
#include "data/embedded_pictures.hpp"

namespace plena {

std::string_view embedded_picture(std::string_view path) noexcept {
  for (const EmbeddedFile& file : embedded_pictures()) {
    if (file.path == path) return file.text;
  }
  return {};
}

}  // namespace plena
