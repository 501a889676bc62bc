/*
 * Hands port accesses and life-cycle calls to whichever of two chips the constructor made. A
 * vdp_kind of 1 makes the V9938 object and other values the TMS one, so just one pointer is set
 * and the methods need test only v9938_. After a state load, after_load() runs once the chip's
 * fields are filled in.
 */
#include "cores/msx/video_chip.hpp"

namespace plena::cores::msx {

VideoChip::VideoChip(const MsxConfig& config) {
  if (config.vdp_kind == 1) {
    v9938_ = std::make_unique<V9938>(config.v99x8);
  } else {
    tms_ = std::make_unique<Tms9918>(config.tms);
  }
}

std::uint8_t VideoChip::read_port(std::uint8_t port, std::uint64_t t) {
  if (v9938_ == nullptr) {
    return (port & 1) != 0 ? tms_->read_status(t) : tms_->read_data(t);
  }
  switch (port & 3) {
    case 0: return v9938_->read_data(t);
    case 1: return v9938_->read_status(t);
    default: return 0xFF;
  }
}

void VideoChip::write_port(std::uint8_t port, std::uint8_t value, std::uint64_t t) {
  if (v9938_ == nullptr) {
    if ((port & 1) != 0) {
      tms_->write_control(value, t);
    } else {
      tms_->write_data(value, t);
    }
    return;
  }
  switch (port & 3) {
    case 0: v9938_->write_data(value, t); break;
    case 1: v9938_->write_control(value, t); break;
    case 2: v9938_->write_palette(value, t); break;
    default: v9938_->write_indirect(value, t); break;
  }
}

void VideoChip::power_on() {
  if (v9938_ != nullptr) {
    v9938_->power_on();
  } else {
    tms_->power_on();
  }
}

void VideoChip::reset() {
  if (v9938_ != nullptr) {
    v9938_->reset();
  } else {
    tms_->reset();
  }
}

void VideoChip::sanitize() {
  if (v9938_ != nullptr) {
    v9938_->sanitize();
  } else {
    tms_->sanitize();
  }
}

void VideoChip::after_load(std::uint64_t now) {
  sanitize();
  // This refers to the chip's own field, so the assignment below moves its real frame start. The
  // first test is needed beside the difference: with now 5 and start 2^64 - 1, now - start wraps
  // to 6.
  std::uint64_t& start = v9938_ != nullptr ? v9938_->frame_start : tms_->frame_start;
  if (start > now || now - start > frame_length()) {
    start = now;
    // Again, so that the times the chip keeps follow its new frame start.
    sanitize();
  }
}

}  // namespace plena::cores::msx
