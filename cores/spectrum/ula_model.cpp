/*
 * Holds the timing of five ULA variants in a constant table and finds one by name.
 * `Ula::check_params` tests a configuration against the chosen entry's border limits, and the
 * `Ula` constructor copies the entry and derives its picture times from it.
 */
#include "cores/spectrum/ula_model.hpp"

#include "media/spectrum_model.hpp"

namespace plena::cores::spectrum {

namespace {

// Start times are T-states from the frame start. Designated initialisers must follow the field
// order of `UlaModel`, and a field left out would silently become zero. Where the floating bus is
// on, `floating_start` is `display_start` + 2, which `Ula::floating_bus` takes off again: 14338 -
// 2 = 14336 on the 48k. The top and left limits must keep the first visible pixel after the frame
// start, since `Ula::origin` is unsigned: the Pentagon's 64 lines of 224 T-states and 24 more
// leave 17988 - 14360 = 3628.
constexpr std::array<UlaModel, 5> models{{
    {.name = "48k",
     .tstates_per_line = media::frame_48k.tstates_per_line,
     .lines = media::frame_48k.lines,
     .first_display_line = 64,
     .display_start = 14336,
     .int_length = 32,
     .contention_start = 14335,
     .contention_pattern = {6, 5, 4, 3, 2, 1, 0, 0},
     .floating_start = 14338,
     .floating_bus = true,
     .contend_io = true,
     .ula_port_mask = 0x0001,
     .ula_port_value = 0x0000,
     .floating_port_mask = 0,
     .floating_port_value = 0,
     .max_border_left = 48,
     .max_border_right = 48,
     .max_border_top = 48,
     .max_border_bottom = 56},
    {.name = "128k",
     .tstates_per_line = media::frame_128k.tstates_per_line,
     .lines = media::frame_128k.lines,
     .first_display_line = 63,
     .display_start = 14362,
     .int_length = 36,
     .contention_start = 14361,
     .contention_pattern = {6, 5, 4, 3, 2, 1, 0, 0},
     .floating_start = 14364,
     .floating_bus = true,
     .contend_io = true,
     .ula_port_mask = 0x0001,
     .ula_port_value = 0x0000,
     .floating_port_mask = 0,
     .floating_port_value = 0,
     .max_border_left = 48,
     .max_border_right = 48,
     .max_border_top = 48,
     .max_border_bottom = 56},
    // The gate array of the +2A and +3 delays only memory cycles, with the pattern shifted.
    {.name = "plus2a",
     .tstates_per_line = media::frame_128k.tstates_per_line,
     .lines = media::frame_128k.lines,
     .first_display_line = 63,
     .display_start = 14365,
     .int_length = 32,
     .contention_start = 14361,
     .contention_pattern = {1, 0, 7, 6, 5, 4, 3, 2},
     .floating_start = 0,
     .floating_bus = false,
     .contend_io = false,
     .ula_port_mask = 0x0001,
     .ula_port_value = 0x0000,
     .floating_port_mask = 0,
     .floating_port_value = 0,
     .max_border_left = 48,
     .max_border_right = 48,
     .max_border_top = 48,
     .max_border_bottom = 56},
    {.name = "pentagon",
     .tstates_per_line = media::frame_pentagon.tstates_per_line,
     .lines = media::frame_pentagon.lines,
     .first_display_line = 80,
     .display_start = 17988,
     .int_length = 36,
     .contention_start = 17988,
     .contention_pattern = {0, 0, 0, 0, 0, 0, 0, 0},
     .floating_start = 17990,
     .floating_bus = true,
     .contend_io = false,
     .ula_port_mask = 0x00FF,
     .ula_port_value = 0x00FE,
     .floating_port_mask = 0x00FF,
     .floating_port_value = 0x00FF,
     .max_border_left = 48,
     .max_border_right = 48,
     .max_border_top = 64,
     .max_border_bottom = 48},
    {.name = "scorpion",
     .tstates_per_line = media::frame_48k.tstates_per_line,
     .lines = media::frame_48k.lines,
     .first_display_line = 64,
     .display_start = 14344,
     .int_length = 32,
     .contention_start = 14344,
     .contention_pattern = {0, 0, 0, 0, 0, 0, 0, 0},
     .floating_start = 0,
     .floating_bus = false,
     .contend_io = false,
     .ula_port_mask = 0x00FF,
     .ula_port_value = 0x00FE,
     .floating_port_mask = 0,
     .floating_port_value = 0,
     .max_border_left = 48,
     .max_border_right = 48,
     .max_border_top = 48,
     .max_border_bottom = 56},
}};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// does not own it.
const UlaModel* find_ula_model(std::string_view name) {
  for (const UlaModel& model : models) {
    // The match is exact and case-sensitive.
    if (model.name == name) {
      return &model;
    }
  }
  // `Ula::check_params` reports this null as an unknown model.
  return nullptr;
}

}  // namespace plena::cores::spectrum
