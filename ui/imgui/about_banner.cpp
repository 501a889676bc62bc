// Alone in its file so that another definition (the native chrome's picture, or a test's
// counting one) can take its place at link time.
#include "ui/imgui/about_banner.hpp"

namespace plena::frontend {

// This SDL decodes no PNG, so there is no picture to draw yet: the about box goes without.
OwnedSurface make_about_banner(std::int32_t, std::int32_t) { return nullptr; }

}  // namespace plena::frontend
