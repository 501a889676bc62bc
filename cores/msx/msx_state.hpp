#pragma once
#include <cstdint>
#include <vector>

#include "cores/msx/cartridge_slot.hpp"
#include "cores/msx/msx_machine.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/state_fields.hpp"

namespace plena::cores::msx {

class MsxCoreMachine;

// The whole state of an instance, as save_state hands it out; a writer's error is internal.
sdk::Result<std::vector<std::uint8_t>> state_blob(MsxCoreMachine& core);

// Every block of the machine and its chips, in the order a state holds them; the
// instance's typist block follows them. Which blocks a reader expects is decided by the
// loading machine alone: its chips and the cartridges inserted in it.
void write_state(MsxMachine& machine, sdk::StateWriter& writer);
// Reads the same blocks into the machine as they come; the caller reads the typist's
// block, finishes the reader and runs the after-load step.
void read_state(MsxMachine& machine, sdk::StateReader& reader);

// The chips' blocks, for an Io of sdk::StateSave or sdk::StateLoad.
// One "msx-cartridge" block and, for an SCC cartridge, its "scc" block.
template <class Io>
void cartridge_state(Io& io, CartridgeSlot& slot);
// The video chip's block ("tms9918" or "v9938"), straight from the chip's fields.
template <class Io>
void video_state(Io& io, VideoChip& vdp);
// The disk interface's block, its controller's and one per drive; nothing without one.
template <class Io>
void disk_state(Io& io, MsxMachine& machine);
// The clock's block; before saving, the clock is brought up to `now`, the CPU's count.
template <class Io>
void clock_state(Io& io, Rp5c01& clock, std::uint64_t now);
// The FM chip's block, every field as the chip holds it.
template <class Io>
void fm_state(Io& io, Ym2413State& fm);

}  // namespace plena::cores::msx
