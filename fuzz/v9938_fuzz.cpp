#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "cores/msx/v9938.hpp"

// The input drives a V9938 (first byte even) or a V9958 through its four ports in
// triples {operation, value, delay}; operation 6 stores the value into a command-engine
// field or register as a state load would, followed by the load's clean-up. One more
// frame is then drawn. The sanitizer catches any access outside video memory, the line
// buffers or the frame buffers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  plena::cores::msx::V99x8Params params;
  params.v9958 = data[0] & 1;
  plena::cores::msx::V9938 chip(params);
  std::uint64_t t = 0;
  for (std::size_t i = 1; i + 3 <= size; i += 3) {
    const std::uint8_t op = data[i];
    const std::uint8_t value = data[i + 1];
    t += std::uint64_t{data[i + 2]} * 61;
    switch (op & 7) {
      case 0: chip.write_data(value, t); break;
      case 1: chip.write_control(value, t); break;
      case 2: chip.write_palette(value, t); break;
      case 3: chip.write_indirect(value, t); break;
      case 4: chip.read_data(t); break;
      case 5: chip.read_status(t); break;
      case 6: {
        const std::int32_t wide = static_cast<std::int8_t>(value) * 977;
        switch ((op >> 3) & 15) {
          case 0: chip.cmd_sx = wide; break;
          case 1: chip.cmd_sy = wide; break;
          case 2: chip.cmd_dx = wide; break;
          case 3: chip.cmd_dy = wide; break;
          case 4: chip.cmd_tx = wide; break;
          case 5: chip.cmd_nx = wide; break;
          case 6: chip.cmd_ny = wide; break;
          case 7: chip.cmd_kind = value; break;
          case 8: chip.cmd_mx = wide; break;
          case 9: chip.cmd_anx = wide; break;
          case 10: chip.next_line = value * 7u; break;
          case 11: chip.display_line = value * 3u; break;
          case 12: chip.lines = value * 5u; break;
          default: chip.registers[(op >> 2) & 63] = value; break;
        }
        chip.sanitize();
        t = chip.frame_start;
        break;
      }
      default: chip.run_to(t); break;
    }
  }
  t += chip.frame_length();
  chip.run_to(t);
  if (chip.frame() == nullptr) std::abort();
  return 0;
}
