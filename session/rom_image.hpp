#pragma once
#include "archive/rom_loader.hpp"

namespace plena {

// The images the launcher loads from the bios folder are the ones the host hands the core.
using archive::RomImage;

}  // namespace plena
