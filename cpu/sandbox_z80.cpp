#include "cpu/z80.hpp"

namespace plena::chips {

template class Z80<SandboxBus>;

}  // namespace plena::chips
