#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plena::frontend {

// The message on the status bar: shown as new for six seconds, or, for an error, until
// the user's next key press or click so that it is not missed.
class StatusLine {
 public:
  // A new message, shown from `now_ns`; it fades after its six seconds.
  void show(std::string text, std::int64_t now_ns);
  // The message shown last waits for the user's next action.
  void keep() { kept_ = true; }
  // The user's next key press or click: a kept message may fade now.
  void release() { kept_ = false; }
  // No message; the time and the waiting of the last one are kept.
  void clear() { text_.clear(); }
  // As if the message had been shown `ns` earlier.
  void backdate(std::int64_t ns) { time_ns_ -= ns; }

  const std::string& text() const { return text_; }
  bool kept() const { return kept_; }
  // Whether the bar shows the message as new at `now_ns`.
  bool fresh(std::int64_t now_ns) const;

 private:
  std::string text_;
  std::int64_t time_ns_ = 0;
  bool kept_ = false;
};

}  // namespace plena::frontend
