/*
 * Unpacks a run-length coded Jupiter Ace snapshot into the image of 0x2000 to 0x7FFF, then picks
 * the RAM top and the Z80 registers out of that same image by their machine addresses. Decoding
 * has to finish first, since the stored state is packed along with the rest. Addresses the file
 * stops short of stay zero.
 */
#include "media/ace_snapshot.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "media/snapshot_messages.hpp"
#include "sdk/bytes.hpp"

namespace plena::media {

namespace {

constexpr std::size_t kBase = 0x2000;

}  // namespace

std::expected<AceSnapshot, std::string> read_ace_snapshot(std::span<const std::uint8_t> file) {
  AceSnapshot snap;
  std::size_t at = 0;
  std::size_t in = 0;
  bool ended = false;
  while (in < file.size()) {
    if (file[in] != 0xED) {
      if (at == snap.image.size()) {
        return std::unexpected(std::string(msg::ace_past_memory));
      }
      snap.image[at++] = file[in++];
      continue;
    }
    // A marker or run cut by the end of the file leaves ended false, so it is reported as a
    // missing end mark.
    if (file.size() - in < 2) {
      break;
    }
    const std::size_t count = file[in + 1];
    if (count == 0) {
      ended = true;
      break;
    }
    if (file.size() - in < 3) {
      break;
    }
    if (count > snap.image.size() - at) {
      return std::unexpected(std::string(msg::ace_past_memory));
    }
    // ED 03 20 writes 0x20 three times.
    std::fill_n(snap.image.begin() + static_cast<std::ptrdiff_t>(at), count, file[in + 2]);
    at += count;
    in += 3;
  }
  if (!ended) {
    return std::unexpected(std::string(msg::ace_no_end));
  }

  const auto byte_at = [&](std::size_t address) { return snap.image[address - kBase]; };
  const auto word_at = [&](std::size_t address) { return sdk::load_u16_le(&snap.image[address - kBase]); };
  const std::uint16_t top = word_at(0x2080);
  snap.ram_top = top == 0 ? 0x10000 : top;
  // A top such as 0x8200 still succeeds, but with registers left empty.
  if (snap.ram_top % 0x4000 != 0) {
    return snap;
  }
  const std::uint8_t im = byte_at(0x2130);
  if (im > 2) {
    return std::unexpected(fmt::format(msg::ace_bad_im, im));
  }
  chips::Z80Registers r;
  r.af = word_at(0x2100);
  r.bc = word_at(0x2104);
  r.de = word_at(0x2108);
  r.hl = word_at(0x210C);
  r.ix = word_at(0x2110);
  r.iy = word_at(0x2114);
  r.sp = word_at(0x2118);
  r.pc = word_at(0x211C);
  r.af2 = word_at(0x2120);
  r.bc2 = word_at(0x2124);
  r.de2 = word_at(0x2128);
  r.hl2 = word_at(0x212C);
  r.im = im;
  r.iff1 = byte_at(0x2134) != 0;
  r.iff2 = byte_at(0x2138) != 0;
  r.i = byte_at(0x213C);
  r.r = byte_at(0x2140);
  snap.registers = r;
  return snap;
}

// With registers, a top of 0xC000 gives 0xC000 and one of 0x4000 gives 0x8000.
std::uint32_t ace_snapshot_ram_end(const AceSnapshot& snapshot) {
  return snapshot.registers && snapshot.ram_top > 0x8000 ? snapshot.ram_top : 0x8000;
}

}  // namespace plena::media
