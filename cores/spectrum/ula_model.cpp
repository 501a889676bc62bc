#include "cores/spectrum/ula_model.hpp"

namespace plena::cores::spectrum {

namespace {

constexpr std::array<UlaModel, 5> models{{
    {"48k", 224, 312, 64, 14336, 32, 14335, {6, 5, 4, 3, 2, 1, 0, 0}, 14338, true, true, 0x0001, 0x0000, 0, 0,
     48, 48, 48, 56},
    {"128k", 228, 311, 63, 14362, 36, 14361, {6, 5, 4, 3, 2, 1, 0, 0}, 14364, true, true, 0x0001, 0x0000, 0, 0,
     48, 48, 48, 56},
    // The gate array of the +2A and +3 delays only memory cycles, with the pattern shifted.
    {"plus2a", 228, 311, 63, 14365, 32, 14361, {1, 0, 7, 6, 5, 4, 3, 2}, 0, false, false, 0x0001, 0x0000, 0, 0,
     48, 48, 48, 56},
    {"pentagon", 224, 320, 80, 17988, 36, 17988, {0, 0, 0, 0, 0, 0, 0, 0}, 17990, true, false, 0x00FF, 0x00FE,
     0x00FF, 0x00FF, 48, 48, 64, 48},
    {"scorpion", 224, 312, 64, 14344, 32, 14344, {0, 0, 0, 0, 0, 0, 0, 0}, 0, false, false, 0x00FF, 0x00FE, 0, 0,
     48, 48, 48, 56},
}};

}  // namespace

const UlaModel* find_ula_model(std::string_view name) {
  for (const UlaModel& model : models) {
    if (model.name == name) {
      return &model;
    }
  }
  return nullptr;
}

}  // namespace plena::cores::spectrum
