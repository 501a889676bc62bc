/*
 * Formats the registers and the T-state count as one trace line of fixed width. Each put helper
 * writes at the given position and returns the position after it, so the calls chain in field
 * order.
 */
#include "cpu/z80_trace.hpp"

#include <cstring>

namespace plena::chips {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Copies the label without its terminating zero, as the next field follows directly.
char* put_label(char* out, const char* label) {
  const std::size_t n = std::strlen(label);
  std::memcpy(out, label, n);
  return out + n;
}

char* put_hex16(char* out, std::uint16_t v) {
  out[0] = kHex[(v >> 12) & 0xF];
  out[1] = kHex[(v >> 8) & 0xF];
  out[2] = kHex[(v >> 4) & 0xF];
  out[3] = kHex[v & 0xF];
  return out + 4;
}

char* put_hex8(char* out, std::uint8_t v) {
  out[0] = kHex[v >> 4];
  out[1] = kHex[v & 0xF];
  return out + 2;
}

char digit(unsigned v) { return static_cast<char>('0' + v); }

}  // namespace

// The buffer must hold 147 characters, newline included. No terminating zero is written, and the
// returned view points into the buffer, so it lasts only as long as that does.
std::string_view format_z80_trace_line(const Z80Registers& regs, std::uint64_t tstates, char* buffer) {
  char* out = buffer;
  const struct {
    const char* label;
    std::uint16_t value;
  } pairs[] = {{"PC=", regs.pc},    {" AF=", regs.af},   {" BC=", regs.bc},   {" DE=", regs.de},
               {" HL=", regs.hl},   {" IX=", regs.ix},   {" IY=", regs.iy},   {" SP=", regs.sp},
               {" AF'=", regs.af2}, {" BC'=", regs.bc2}, {" DE'=", regs.de2}, {" HL'=", regs.hl2}};
  for (const auto& pair : pairs) out = put_hex16(put_label(out, pair.label), pair.value);
  out = put_hex8(put_label(out, " IR="), regs.i);
  out = put_hex8(out, regs.r);
  out = put_hex16(put_label(out, " WZ="), regs.wz);
  out = put_label(out, " IM=");
  *out++ = digit(regs.im % 10);
  out = put_label(out, " IFF=");
  *out++ = digit(regs.iff1 ? 1 : 0);
  *out++ = digit(regs.iff2 ? 1 : 0);
  out = put_label(out, " H=");
  *out++ = digit(regs.halted ? 1 : 0);
  out = put_label(out, " T=");
  // Keeps the last twelve digits, so the printed count wraps to zero at 10 to the 12th.
  std::uint64_t t = tstates % 1'000'000'000'000ULL;
  // Digits come out lowest first, so they are stored from the right, and small counts get leading
  // zeros.
  for (int k = 11; k >= 0; --k) {
    out[k] = digit(static_cast<unsigned>(t % 10));
    t /= 10;
  }
  out += 12;
  *out++ = '\n';
  return {buffer, static_cast<std::size_t>(out - buffer)};
}

}  // namespace plena::chips
