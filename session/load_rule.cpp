/*
 * Decides frame by frame whether a unit is loading, with one state per unit in units_. start()
 * opens a run: it drops old verdicts and takes the load counts so far as baselines. counts() then
 * compares the core's count with the last one seen or, where the core keeps none, falls back on a
 * cached look at the disk's catalogue.
 */
#include "session/load_rule.hpp"

#include "media/disk_files.hpp"
#include "session/core_host.hpp"
#include "util/file_name.hpp"

namespace plena {
namespace {

// A disk without files is looked at again this often while it turns: the machine may
// have saved one on it meanwhile.
constexpr std::uint64_t recheck_frames = 50;

}  // namespace

void LoadRule::start(CoreHost& host) {
  units_.clear();
  const auto units = host.media_list();
  if (!units) return;
  units_.resize(units->size());
  for (std::uint32_t unit = 0; unit < units->size(); ++unit) {
    plena_media_position position{};
    if (host.core->table->media_position(host.instance, unit, &position) == PLENA_STATUS_OK &&
        position.loads_followed != 0) {
      units_[unit].loads = position.loads;
    }
  }
}

bool LoadRule::counts(CoreHost& host, std::uint32_t unit, const plena_media_position& position, bool moved,
                      std::uint64_t frame) {
  if (unit >= units_.size()) units_.resize(unit + 1);
  Unit& state = units_[unit];
  const bool busy = position.active != 0 || moved;
  if (position.loads_followed != 0) {
    const bool loaded = position.loads > state.loads.value_or(0);
    state.loads = position.loads;
    // With a baseline of 3, counts of 3, 4, 4 on a busy unit give no, yes, yes: the flag holds
    // until a frame that is neither busy nor adds a load.
    state.loading = loaded || (busy && state.loading);
    return state.loading;
  }
  return busy && catalogue_lists_file(host, unit, state, frame);
}

bool LoadRule::catalogue_lists_file(CoreHost& host, std::uint32_t unit, Unit& state, std::uint64_t frame) {
  // A true verdict stands until start() clears it; a false one from frame 100 serves through frame
  // 149 and is worked out anew at 150.
  if (state.verdict && (state.verdict->loads || frame - state.verdict->frame < recheck_frames)) {
    return state.verdict->loads;
  }
  // A unit that is no disk, or whose bytes cannot be had, counts as loading.
  bool loads = true;
  const auto units = host.media_list();
  if (units && unit < units->size() && (*units)[unit].kind == PLENA_MEDIA_DISK) {
    if (const auto bytes = host.media_save(unit)) {
      loads = media::disk_holds_files(lowercase_extension((*units)[unit].medium_name), *bytes);
    }
  }
  state.verdict = Verdict{loads, frame};
  return loads;
}

}  // namespace plena
