#pragma once
#include <cstdint>
#include <vector>

#include "cores/msx/cartridge_slot.hpp"
#include "cores/msx/msx_machine.hpp"
#include "sdk/adapter_support.hpp"
#include "sdk/state_reader.hpp"
#include "sdk/state_writer.hpp"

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

// One "msx-cartridge" block and, for an SCC cartridge, its "scc" block.
void write_cartridge_state(const CartridgeSlot& slot, sdk::StateWriter& writer);
void read_cartridge_state(CartridgeSlot& slot, sdk::StateReader& reader);

// The video chip's block ("tms9918" or "v9938"), straight from the chip's fields.
void write_video_state(const VideoChip& vdp, sdk::StateWriter& writer);
void read_video_state(VideoChip& vdp, sdk::StateReader& reader);

// The disk interface's block, its controller's and one per drive; nothing without one.
void write_disk_state(MsxMachine& machine, sdk::StateWriter& writer);
void read_disk_state(MsxMachine& machine, sdk::StateReader& reader);

// The clock's block; the clock is first brought up to `now`, the CPU's count.
void write_clock_state(Rp5c01& clock, std::uint64_t now, sdk::StateWriter& writer);
void read_clock_state(Rp5c01& clock, sdk::StateReader& reader);

// The FM chip's block, every field as the chip holds it.
void write_fm_state(const Ym2413State& fm, sdk::StateWriter& writer);
void read_fm_state(Ym2413State& fm, sdk::StateReader& reader);

}  // namespace plena::cores::msx
