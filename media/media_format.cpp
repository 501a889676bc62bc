/*
 * Decides whether a format table row answers for an extension.
 */
#include "media/media_format.hpp"

namespace plena {

bool same_extension(std::string_view row, std::string_view extension) noexcept {
  return !extension.empty() && row == extension;
}

}  // namespace plena
