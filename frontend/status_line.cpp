/*
 * Times one status message; show also ends an earlier keep, so a message that is to wait needs
 * keep called after show.
 */
#include "frontend/status_line.hpp"

#include <utility>

namespace plena::frontend {

namespace {

constexpr std::int64_t fresh_ns = 6'000'000'000;

}  // namespace

void StatusLine::show(std::string text, std::int64_t now_ns) {
  text_ = std::move(text);
  time_ns_ = now_ns;
  kept_ = false;
}

bool StatusLine::fresh(std::int64_t now_ns) const { return !text_.empty() && (kept_ || now_ns - time_ns_ < fresh_ns); }

}  // namespace plena::frontend
