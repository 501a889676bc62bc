#pragma once

#include "ui/cheats_model.hpp"

namespace plena::frontend {

// The drawn cheats window keeps nothing of its own: the shared model already carries the
// message line and the wish to come to the front, so both front ends show the same.
using CheatsWindowState = CheatsModel;

// One frame of the cheats window; the requests of that frame (none while it is closed).
CheatsModelRequests draw_cheats_window(CheatsWindowState& state);

}  // namespace plena::frontend
