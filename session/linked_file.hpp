#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plena {

// A file a core asks for by name, as the session resolved it.
struct LinkedFile {
  std::string name;  // without any folder part
  std::vector<uint8_t> bytes;
};

}  // namespace plena
