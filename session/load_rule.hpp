#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace plena {

class CoreHost;

// What counts as a load when a run ends after one: a file read from the medium into the
// machine. A tape that plays or moves; a disk that turns or moves only while it holds a
// file the machine reads: reading the catalogue of a blank disk, or looking on it for a boot
// file that is not there, loads nothing. Until the machine is told a name (typed text, a
// program, keys) it reads only what it boots; after that any file the disk lists.
class LoadRule {
 public:
  // The machine's media changed: every unit is looked at afresh.
  void reset() { verdicts_.clear(); }
  // The machine was given keys or text: it may be asked for any file from now on.
  void told() {
    if (told_) return;
    told_ = true;
    verdicts_.clear();
  }
  // Whether the activity of `unit` at frame `frame` is a load.
  bool counts(CoreHost& host, std::uint32_t unit, std::uint64_t frame);

 private:
  struct Verdict {
    bool loads = true;
    std::uint64_t frame = 0;
  };
  std::vector<std::optional<Verdict>> verdicts_;
  bool told_ = false;
};

}  // namespace plena
