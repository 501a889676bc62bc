/*
 * Emits the prefixed-opcode handlers that other users of SandboxZ80 link against.
 */
#include "cpu/z80.hpp"

namespace plena::chips {

// The empty keyword defines them; without this, `extern` leaves them unresolved.
PLENA_Z80_OUT_OF_LINE(, SandboxZ80);

}  // namespace plena::chips
