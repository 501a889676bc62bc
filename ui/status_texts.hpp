#pragma once

#include <cstdint>
#include <string>

namespace plena::frontend {

// "Normal" for 1, "Unlimited" for 0, else "{}x" with the multiplier.
std::string speed_label(std::uint32_t multiplier);

}  // namespace plena::frontend
