/*
 * Maps content errors to launch errors and lists the attempts made when switching machines.
 */
#include "session/launch_request.hpp"

#include <utility>

namespace plena {

LaunchError to_launch_error(ContentError error) {
  // The default for every kind except 0 and 2.
  LaunchErrorKind kind = LaunchErrorKind::content_unreadable;
  if (error.kind == 0) kind = LaunchErrorKind::content_missing;
  if (error.kind == 2) kind = LaunchErrorKind::content_not_for_machine;
  return {kind, std::move(error.message)};
}

std::vector<LaunchRequest> machine_switch_requests(const LaunchRequest& request,
                                                   const std::optional<std::filesystem::path>& running_content) {
  std::vector<LaunchRequest> requests;
  // Paths are compared as written, without consulting the disk, so two spellings of one file count
  // as different.
  if (request.content && (!running_content || *running_content != *request.content)) {
    requests.push_back(request);
  }
  requests.push_back({request.machine, request.fallback, std::nullopt});
  return requests;
}

}  // namespace plena
