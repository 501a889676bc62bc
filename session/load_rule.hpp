#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace plena {

class CoreHost;

// What counts as a load when a run ends after one: a tape that plays or moves; a disk that
// turns or moves only while its catalogue lists a file, since reading the catalogue of a
// blank disk, or looking on it for a boot file that is not there, loads nothing.
class LoadRule {
 public:
  // The machine's media changed: every unit is looked at afresh.
  void reset() { verdicts_.clear(); }
  // Whether the activity of `unit` at frame `frame` is a load.
  bool counts(CoreHost& host, std::uint32_t unit, std::uint64_t frame);

 private:
  struct Verdict {
    bool loads = true;
    std::uint64_t frame = 0;
  };
  std::vector<std::optional<Verdict>> verdicts_;
};

}  // namespace plena
