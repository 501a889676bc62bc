#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The blocks of a saved state walked by their framing (name length, name, version, payload
// length), for tests that look at or alter single fields.
namespace plena::test {

struct StateBlock {
  std::string name;
  std::uint16_t version = 0;
  std::size_t header = 0;   // offset of the block's name-length byte
  std::size_t payload = 0;  // offset of the payload
  std::size_t size = 0;     // payload length
};

// The blocks of a well-formed state, in order; a cut framing ends the list.
inline std::vector<StateBlock> state_blocks(const std::vector<std::uint8_t>& state) {
  std::vector<StateBlock> blocks;
  std::size_t at = 0;
  while (at < state.size()) {
    const std::size_t length = state[at];
    const std::size_t payload = at + 1 + length + 2 + 4;
    if (payload > state.size()) break;
    StateBlock block;
    block.name.assign(state.begin() + static_cast<std::ptrdiff_t>(at + 1),
                      state.begin() + static_cast<std::ptrdiff_t>(at + 1 + length));
    block.version = static_cast<std::uint16_t>(state[payload - 6] | state[payload - 5] << 8);
    block.size = state[payload - 4] | state[payload - 3] << 8 | state[payload - 2] << 16 |
                 static_cast<std::size_t>(state[payload - 1]) << 24;
    block.header = at;
    block.payload = payload;
    blocks.push_back(block);
    at = payload + block.size;
  }
  return blocks;
}

// The first block of that name; a default block (payload 0) when there is none.
inline StateBlock state_block(const std::vector<std::uint8_t>& state, std::string_view name) {
  for (const StateBlock& block : state_blocks(state)) {
    if (block.name == name) return block;
  }
  return {};
}

// The last `size` bytes of the first block of that name holding as many, where a machine
// block keeps its RAM; empty when no block does.
inline std::vector<std::uint8_t> block_tail(const std::vector<std::uint8_t>& state, std::string_view name,
                                            std::size_t size) {
  for (const StateBlock& block : state_blocks(state)) {
    if (block.name != name || block.size < size) continue;
    const auto end = state.begin() + static_cast<std::ptrdiff_t>(block.payload + block.size);
    return {end - static_cast<std::ptrdiff_t>(size), end};
  }
  return {};
}

}  // namespace plena::test
