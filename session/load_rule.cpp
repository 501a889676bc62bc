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

bool LoadRule::counts(CoreHost& host, std::uint32_t unit, std::uint64_t frame) {
  if (unit >= verdicts_.size()) verdicts_.resize(unit + 1);
  auto& verdict = verdicts_[unit];
  if (verdict && (verdict->loads || frame - verdict->frame < recheck_frames)) return verdict->loads;
  bool loads = true;
  const auto units = host.media_list();
  if (units && unit < units->size() && (*units)[unit].kind == PLENA_MEDIA_DISK) {
    if (const auto bytes = host.media_save(unit)) {
      const std::string extension = lowercase_extension((*units)[unit].medium_name);
      loads = told_ ? media::disk_holds_files(extension, *bytes) : media::disk_loads_untold(extension, *bytes);
    }
  }
  verdict = Verdict{loads, frame};
  return loads;
}

}  // namespace plena
