#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "sdk/plena_core.h"

namespace plena {

class CoreHost;

// What counts as a load when a run ends after one: a file read from the medium into the
// machine, or a boot sector it ran. A tape that plays or moves loads. A disk whose core
// follows the sectors its machine reads loads once a read took a file's sector or a boot
// sector ran, and goes on loading while it turns or moves after that: reading its
// catalogue, looking for a boot file that is not there, a CAT, loads nothing. A disk whose
// core does not follow its reads loads while it turns if its catalogue lists a file.
class LoadRule {
 public:
  // A run starts: each unit's count of loads so far is where its new loads are counted from.
  void start(CoreHost& host);
  // Whether what `unit` did in the frame that ended at `frame` is loading: `position` is
  // what its core answered after the frame, `moved` whether the unit moved in it.
  bool counts(CoreHost& host, std::uint32_t unit, const plena_media_position& position, bool moved,
              std::uint64_t frame);

 private:
  struct Verdict {
    bool loads = true;
    std::uint64_t frame = 0;
  };
  struct Unit {
    std::optional<std::uint64_t> loads;
    // The unit loaded since it last stood still.
    bool loading = false;
    std::optional<Verdict> verdict;
  };
  bool catalogue_lists_file(CoreHost& host, std::uint32_t unit, Unit& state, std::uint64_t frame);
  std::vector<Unit> units_;
};

}  // namespace plena
