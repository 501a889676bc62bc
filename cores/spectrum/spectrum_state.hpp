#pragma once
#include "cores/spectrum/spectrum_core_machine.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

namespace plena::cores::spectrum {

// Every block of the machine and its fitted devices, in the order a state holds them, with the
// keys the instance's typist held over the last frame; the typist's own block follows them.
void write_state(SpectrumCoreMachine& core, sdk::StateWriter& writer);
// Reads the same blocks into the machine; the caller reads the typist's block, finishes the
// reader and runs the machine's after-load step.
void read_state(SpectrumCoreMachine& core, sdk::StateReader& reader);

}  // namespace plena::cores::spectrum
