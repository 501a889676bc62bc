/*
 * Gives the host two views of the CPU: its registers as JSON text, and one trace line per call
 * through a callback.
 */
#include "sdk/cpu_reports.hpp"

#include <nlohmann/json.hpp>

namespace plena::sdk {

std::string registers_document(const chips::Z80Registers& cpu, std::uint64_t frame, std::uint64_t frame_tstate) {
  const nlohmann::json out = {
      {"af", cpu.af}, {"bc", cpu.bc}, {"de", cpu.de},     {"frame", frame}, {"frame_tstate", frame_tstate},
      {"hl", cpu.hl}, {"i", cpu.i},   {"iff1", cpu.iff1}, {"im", cpu.im},   {"ix", cpu.ix},
      {"iy", cpu.iy}, {"pc", cpu.pc}, {"r", cpu.r},       {"sp", cpu.sp},
  };
  return out.dump();
}

void TraceOutput::emit(const chips::Z80Registers& registers, std::uint64_t tstates) {
  std::string_view text = chips::format_z80_trace_line(registers, tstates, line.data());
  if (!text.empty() && text.back() == '\n') {
    // Only the view gets shorter, so the callback must go by the length it is given.
    text.remove_suffix(1);
  }
  fn(user, text.data(), text.size());
}

}  // namespace plena::sdk
