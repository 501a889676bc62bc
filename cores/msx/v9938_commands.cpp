/*
 * Carries out the chip's drawing commands on vram in steps paid for from cmd_budget. start_command
 * decodes the registers into the cmd_ fields, sets the busy bit (bit 0 of status2) and calls
 * run_command if there is budget. run_command can stop after a step and go on from the same fields
 * in a later call. Block commands pass through row_end after a row, and end_command writes final
 * positions back to the registers and clears the busy bit. lmcm, lmmc and hmmc also wait on bit 7
 * of status2, moving one pixel or byte per call.
 */
#include "cores/msx/v9938.hpp"

namespace plena::cores::msx {

namespace {

enum Command : std::uint8_t {
  stop = 0,
  point = 4,
  pset = 5,
  srch = 6,
  line = 7,
  lmmv = 8,
  lmmm = 9,
  lmcm = 10,
  lmmc = 11,
  hmmv = 12,
  hmmm = 13,
  ymmm = 14,
  hmmc = 15,
};

struct ScreenType {
  std::int32_t width;
  std::int32_t pixels_per_byte;
  std::uint8_t mask;
};

constexpr std::array<ScreenType, 5> screen_types{{
    {256, 2, 0x0F},
    {512, 4, 0x03},
    {512, 2, 0x0F},
    {256, 1, 0xFF},
    {256, 1, 0xFF},
}};

constexpr std::uint32_t no_type = 5;

// Cost of one step in budget units, by the index (display on) + 2 (sprites off) + 4 (50 Hz).
using CostRow = std::array<std::int32_t, 8>;
constexpr CostRow srch_cost{818, 1025, 818, 830, 696, 854, 696, 684};
constexpr CostRow line_cost{1063, 1259, 1063, 1161, 904, 1026, 904, 953};
constexpr CostRow hmmv_cost{439, 549, 439, 531, 366, 439, 366, 427};
constexpr CostRow lmmv_cost{873, 1135, 873, 1056, 732, 909, 732, 854};
constexpr CostRow hmmm_cost{818, 1111, 818, 854, 684, 879, 684, 708};
constexpr CostRow lmmm_cost{1160, 1599, 1160, 1172, 964, 1257, 964, 977};
constexpr CostRow ymmm_cost{586, 952, 586, 610, 488, 720, 488, 500};

// Byte address of the pixel in 128 KB of video memory. Coordinates become unsigned and are masked,
// so a y that runs on past the last row wraps to the top. In type 0, x = 5 and y = 3 give 3 * 128
// + 2 = 386.
std::uint32_t pixel_address(std::uint32_t type, std::int32_t x, std::int32_t y) {
  const auto ux = static_cast<std::uint32_t>(x);
  const auto uy = static_cast<std::uint32_t>(y);
  switch (type) {
    case 0: return (uy & 0x3FF) * 128 + ((ux >> 1) & 0x7F);
    case 1: return (uy & 0x3FF) * 128 + ((ux >> 2) & 0x7F);
    // Bit 1 of x picks the 64 KB half, so neighbouring bytes of a row lie in opposite halves: x =
    // 0 and 1 are at offset 0, x = 2 and 3 at 0x10000, x = 4 back at offset 1.
    case 2: return ((ux & 2) << 15) | ((uy * 128) & 0xFFFF) | ((ux >> 2) & 0x7F);
    case 3: return ((ux & 1) << 16) | ((uy * 128) & 0xFFFF) | ((ux & 0xFF) >> 1);
    default: return ((uy & 0x1FF) * 256 + (ux & 0xFF)) & 0x1FFFF;
  }
}

// Where the pixel lies within its byte, as a left shift.
std::uint32_t pixel_shift(std::uint32_t type, std::int32_t x) {
  const auto ux = static_cast<std::uint32_t>(x);
  switch (type) {
    case 0:
    case 2: return (ux & 1) != 0 ? 0 : 4;
    case 1: return (3 - (ux & 3)) * 2;
    default: return 0;
  }
}

}  // namespace

namespace {

std::uint32_t screen_type(std::uint32_t mode, bool v9958, std::uint8_t r25) {
  switch (mode) {
    case V9938::g4: return 0;
    case V9938::g5: return 1;
    case V9938::g6: return 2;
    case V9938::g7: return 3;
    default: return v9958 && (r25 & 0x40) != 0 ? 4 : no_type;
  }
}

}  // namespace

std::uint8_t V9938::read_point(std::uint32_t type, bool expansion, std::int32_t x, std::int32_t y) const {
  const std::uint8_t mask = screen_types[type].mask;
  if (expansion) {
    return mask;
  }
  return static_cast<std::uint8_t>((vram[pixel_address(type, x, y)] >> pixel_shift(type, x)) & mask);
}

void V9938::write_point(std::uint32_t type, bool expansion, std::int32_t x, std::int32_t y, std::uint8_t colour,
                        std::uint32_t operation) {
  if (expansion) {
    return;
  }
  const std::uint8_t mask = screen_types[type].mask;
  const std::uint32_t shift = pixel_shift(type, x);
  const std::uint8_t c = static_cast<std::uint8_t>((colour & mask) << shift);
  // c is the colour moved into place and k keeps the neighbours in the byte. For x odd in type 0,
  // colour 0x0A gives c = 0x0A and k = 0xF0.
  const std::uint8_t k = static_cast<std::uint8_t>(~(mask << shift));
  // Operations 8 to 15 skip colour 0; the test takes the masked colour, since bits above the pixel
  // do not count.
  if (operation >= 8 && (colour & mask) == 0) {
    return;
  }
  std::uint8_t& old = vram[pixel_address(type, x, y)];
  switch (operation & 7) {
    case 0: old = static_cast<std::uint8_t>(c | (old & k)); break;
    case 1: old = static_cast<std::uint8_t>(old & (k | c)); break;
    case 2: old = static_cast<std::uint8_t>(old | c); break;
    case 3: old = static_cast<std::uint8_t>(old ^ c); break;
    case 4: old = static_cast<std::uint8_t>(~(k | c) | (old & k)); break;
    default: break;
  }
}

std::uint8_t V9938::read_byte(std::uint32_t type, std::int32_t x, std::int32_t y) const noexcept {
  return vram[pixel_address(type, x, y)];
}

void V9938::write_byte(std::uint32_t type, std::int32_t x, std::int32_t y, std::uint8_t value) noexcept {
  vram[pixel_address(type, x, y)] = value;
}

std::int32_t V9938::command_cost() const noexcept {
  const std::size_t index = ((registers[1] & 0x40) != 0 ? 1 : 0) + ((registers[8] & 0x02) != 0 ? 2 : 0) +
                            ((registers[9] & 0x02) != 0 ? 4 : 0);
  switch (cmd_kind) {
    case srch: return srch_cost[index];
    case line: return line_cost[index];
    case hmmv:
    case hmmc: return hmmv_cost[index];
    case lmmv:
    case lmcm:
    case lmmc: return lmmv_cost[index];
    case hmmm: return hmmm_cost[index];
    case lmmm: return lmmm_cost[index];
    default: return ymmm_cost[index];
  }
}

void V9938::start_command(std::uint8_t value) {
  const std::uint32_t type = screen_type(mode(), v9958(), registers[25]);
  if (type == no_type) {
    return;
  }
  const ScreenType& screen = screen_types[type];
  const std::uint8_t code = value >> 4;
  // Commands on single pixels trim register 44 to one pixel; codes 12 to 15 work on whole bytes
  // and keep all eight bits.
  if (code >= 1 && code <= 11) {
    registers[44] &= screen.mask;
    color_out = registers[44];
  }
  // Joins a register pair into 9 bits for x and 10 bits for y and the counts: 0x2C and 0x01 give
  // 300.
  const auto word = [this](std::size_t r, std::uint32_t high_mask) {
    return static_cast<std::int32_t>(registers[r] | ((registers[r + 1] & high_mask) << 8));
  };
  switch (code) {
    case stop:
      cmd_kind = 0;
      status2 &= 0xFE;
      return;
    case 1:
    case 2:
    case 3: return;
    case point:
      cmd_kind = 0;
      status2 &= 0xFE;
      registers[44] = color_out = read_point(type, (registers[45] & 0x10) != 0, word(32, 1), word(34, 3));
      return;
    case pset:
      cmd_kind = 0;
      status2 &= 0xFE;
      write_point(type, (registers[45] & 0x20) != 0, word(36, 1), word(38, 3), registers[44], value & 15);
      return;
    default: break;
  }
  const std::uint8_t arg = registers[45];
  cmd_sx = word(32, 1);
  cmd_sy = word(34, 3);
  cmd_dx = word(36, 1);
  cmd_dy = word(38, 3);
  cmd_nx = word(40, 3);
  cmd_ny = word(42, 3);
  cmd_ty = (arg & 0x08) != 0 ? -1 : 1;
  // Byte commands step x by a whole byte and count NX in bytes: in type 0, NX = 10 becomes 5 steps
  // of 2 pixels. An NX below one byte becomes 0, which means a row up to the screen edge.
  if (code >= hmmv) {
    cmd_tx = (arg & 0x04) != 0 ? -screen.pixels_per_byte : screen.pixels_per_byte;
    cmd_nx /= screen.pixels_per_byte;
  } else {
    cmd_tx = (arg & 0x04) != 0 ? -1 : 1;
  }
  if (code == line) {
    // For a line, cmd_asx holds the error term, started at half the long side, and cmd_adx counts
    // the steps taken.
    cmd_asx = (cmd_nx - 1) >> 1;
    cmd_adx = 0;
  } else {
    cmd_asx = cmd_sx;
    cmd_adx = cmd_dx;
  }
  // For srch this is the stop condition, not a count: 0 stops at the colour, 1 at the first pixel
  // that differs from it.
  cmd_anx = code == srch ? (arg >> 1) & 1 : cmd_nx;
  cmd_mx = screen.width;
  cmd_mxs = (arg & 0x10) != 0;
  cmd_mxd = (arg & 0x20) != 0;
  cmd_cl = registers[44];
  cmd_kind = code;
  cmd_op = value & 15;
  status2 |= 0x01;
  // Bit 7 clear lets the first step of a transfer through; run_command waits as long as it is set.
  if (code == lmcm || code == lmmc || code == hmmc) {
    status2 &= 0x7F;
  }
  if (cmd_budget > 0) {
    run_command();
  }
}

// The last row of a block command has been done, or a stepped y ran off the top.
void V9938::end_command() {
  switch (cmd_kind) {
    case lmmm:
    case hmmm:
    case ymmm:
      // A y of -1 is stored as 0xFF and 3, that is 1023 in ten bits.
      registers[34] = static_cast<std::uint8_t>(cmd_sy);
      registers[35] = static_cast<std::uint8_t>((cmd_sy >> 8) & 3);
      [[fallthrough]];
    case lmmv:
    case hmmv:
    case lmmc:
    case hmmc:
    case line:
      registers[38] = static_cast<std::uint8_t>(cmd_dy);
      registers[39] = static_cast<std::uint8_t>((cmd_dy >> 8) & 3);
      break;
    case lmcm:
      registers[34] = static_cast<std::uint8_t>(cmd_sy);
      registers[35] = static_cast<std::uint8_t>((cmd_sy >> 8) & 3);
      break;
    default: break;
  }
  if (cmd_kind != srch && cmd_kind != line) {
    registers[42] = static_cast<std::uint8_t>(cmd_ny);
    registers[43] = static_cast<std::uint8_t>((cmd_ny >> 8) & 3);
  }
  cmd_kind = 0;
  status2 &= 0xFE;
}

// Row end of the block commands: the next row, or the end of the command.
void V9938::row_end() {
  const bool copies = cmd_kind == lmmm || cmd_kind == hmmm || cmd_kind == ymmm;
  const bool reads = copies || cmd_kind == lmcm;
  const bool writes = cmd_kind != lmcm;
  // Testing the low ten bits makes NY = 0 stand for 1024 rows: the count goes from 0 to -1 and the
  // test first succeeds at -1024.
  const std::int32_t before = cmd_ny--;
  if ((cmd_ny & 0x3FF) == 0) {
    // The last of NY rows leaves the y values one row beyond it; NY = 0 (1024 rows) does not.
    if (before == 1 && cmd_kind != lmcm) {
      if (copies) {
        cmd_sy += cmd_ty;
      }
      cmd_dy += cmd_ty;
    }
    end_command();
    return;
  }
  // Only a step above row 0 ends the command early; below the last row the address masks wrap y
  // round.
  bool off_top = false;
  if (reads) {
    cmd_sy += cmd_ty;
    off_top = cmd_sy == -1;
  }
  if (writes) {
    cmd_dy += cmd_ty;
    off_top = off_top || cmd_dy == -1;
  }
  if (off_top) {
    end_command();
    return;
  }
  cmd_asx = cmd_sx;
  cmd_adx = cmd_dx;
  cmd_anx = cmd_nx;
}

void V9938::run_command() {
  // Taken anew at each call, so a change of mode between calls affects a command in progress. In a
  // mode without commands it stays pending, busy bit and all.
  const std::uint32_t type = screen_type(mode(), v9958(), registers[25]);
  if (type == no_type) {
    return;
  }
  const std::int32_t cost = command_cost();
  const std::uint8_t mask = screen_types[type].mask;
  // One bit catches both edges: at width 256, x = 256 has bit 8 set and so has x = -1.
  const auto off = [this](std::int32_t x) { return (x & cmd_mx) != 0; };
  // One step along a row; true when the row has ended.
  const auto step_row = [&](bool source, bool destination) {
    if (source) cmd_asx += cmd_tx;
    if (destination) cmd_adx += cmd_tx;
    --cmd_anx;
    // As in row_end, a count of 0 means 1024, so the edge ends such a row first.
    return (cmd_anx & 0x3FF) == 0 || (source && off(cmd_asx)) || (destination && off(cmd_adx));
  };
  while (cmd_kind != 0 && cmd_budget > 0) {
    switch (cmd_kind) {
      case srch: {
        cmd_budget -= cost;
        const bool same = read_point(type, cmd_mxs, cmd_sx, cmd_sy) == cmd_cl;
        if (same != (cmd_anx != 0)) {
          status2 |= 0x10;
          border_x = static_cast<std::uint16_t>(cmd_sx & 0x1FF);
          end_command();
          break;
        }
        cmd_sx += cmd_tx;
        if (off(cmd_sx)) {
          status2 &= 0xEF;
          border_x = static_cast<std::uint16_t>(cmd_sx & 0x1FF);
          end_command();
        }
        break;
      }
      case line: {
        cmd_budget -= cost;
        write_point(type, cmd_mxd, cmd_dx, cmd_dy, cmd_cl, cmd_op);
        // Tested after the plot, so a line has up to NX + 1 pixels, and NX = 0 still draws one.
        if (cmd_adx == cmd_nx) {
          end_command();
          break;
        }
        const bool long_y = (registers[45] & 0x01) != 0;
        if (long_y) {
          cmd_dy += cmd_ty;
        } else {
          cmd_dx += cmd_tx;
        }
        // The short side steps whenever the error goes negative. With NX = 4 and NY = 2 it starts
        // at 1 and runs 3, 1, 3, 1, so the five pixels lie at short offsets 0, 1, 1, 2, 2.
        std::int32_t error = cmd_asx - cmd_ny;
        if (error < 0) {
          if (long_y) {
            cmd_dx += cmd_tx;
          } else {
            cmd_dy += cmd_ty;
          }
          error += cmd_nx;
        }
        cmd_asx = error & 0x3FF;
        ++cmd_adx;
        if (off(cmd_dx)) {
          end_command();
        }
        break;
      }
      case lmmv:
        cmd_budget -= cost;
        write_point(type, cmd_mxd, cmd_adx, cmd_dy, cmd_cl, cmd_op);
        if (step_row(false, true)) row_end();
        break;
      case lmmm:
        cmd_budget -= cost;
        write_point(type, cmd_mxd, cmd_adx, cmd_dy, read_point(type, cmd_mxs, cmd_asx, cmd_sy), cmd_op);
        if (step_row(true, true)) row_end();
        break;
      case lmcm:
        if ((status2 & 0x80) != 0) return;
        cmd_budget -= cost;
        // Bit 7 goes up with the pixel ready in register 44, and the next step waits until it is
        // cleared.
        registers[44] = color_out = read_point(type, cmd_mxs, cmd_asx, cmd_sy);
        status2 |= 0x80;
        if (step_row(true, false)) row_end();
        return;
      case lmmc:
        if ((status2 & 0x80) != 0) return;
        cmd_budget -= cost;
        registers[44] &= mask;
        color_out = registers[44];
        write_point(type, cmd_mxd, cmd_adx, cmd_dy, registers[44], cmd_op);
        status2 |= 0x80;
        if (step_row(false, true)) row_end();
        return;
      case hmmv:
        cmd_budget -= cost;
        if (!cmd_mxd) write_byte(type, cmd_adx, cmd_dy, cmd_cl);
        if (step_row(false, true)) row_end();
        break;
      case hmmm:
        cmd_budget -= cost;
        if (!cmd_mxd) write_byte(type, cmd_adx, cmd_dy, cmd_mxs ? 0xFF : read_byte(type, cmd_asx, cmd_sy));
        if (step_row(true, true)) row_end();
        break;
      case ymmm:
        cmd_budget -= cost;
        // Source and destination share the column, and NX plays no part: each row runs from DX to
        // the edge.
        if (!cmd_mxd) write_byte(type, cmd_adx, cmd_dy, read_byte(type, cmd_adx, cmd_sy));
        cmd_adx += cmd_tx;
        if (off(cmd_adx)) {
          cmd_adx = cmd_dx;
          row_end();
        }
        break;
      case hmmc:
        if ((status2 & 0x80) != 0) return;
        cmd_budget -= cost;
        if (!cmd_mxd) write_byte(type, cmd_adx, cmd_dy, registers[44]);
        status2 |= 0x80;
        if (step_row(false, true)) row_end();
        return;
      default:
        cmd_kind = 0;
        status2 &= 0xFE;
        return;
    }
  }
}

}  // namespace plena::cores::msx
