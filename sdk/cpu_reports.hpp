#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "cpu/z80_registers.hpp"
#include "cpu/z80_trace.hpp"
#include "sdk/plena_core.h"

// What every Z80 family tells the host about its CPU: the registers document and the
// instruction trace.
namespace plena::sdk {

// {"af","bc","de","frame","frame_tstate","hl","i","iff1","im","ix","iy","pc","r","sp"},
// compact, keys in byte order.
std::string registers_document(const chips::Z80Registers& cpu, std::uint64_t frame, std::uint64_t frame_tstate);

// The host's trace callback and the line it is handed, formatted in place so that tracing
// allocates nothing per instruction.
struct TraceOutput {
  plena_trace_fn fn = nullptr;
  void* user = nullptr;
  std::array<char, chips::kZ80TraceLineSize> line{};

  // The line without its closing line feed (146 characters).
  void emit(const chips::Z80Registers& registers, std::uint64_t tstates);
};

}  // namespace plena::sdk
