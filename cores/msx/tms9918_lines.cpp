#include "cores/msx/tms9918.hpp"

namespace plena::cores::msx {

void Tms9918::draw_line(std::uint32_t) {}

}  // namespace plena::cores::msx
