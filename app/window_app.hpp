#pragma once
// The window application's entry: the frontend library in builds with a window, a
// stand-in that reports its absence otherwise.
#include "frontend/window_entry.hpp"
