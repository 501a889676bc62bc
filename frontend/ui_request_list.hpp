#pragma once

#include <vector>

#include "ui/menu_command.hpp"
#include "ui/ui_request.hpp"

namespace plena::frontend {

// The requests a frame's record holds, one per request type whose fields are set, in the
// order they are carried out.
std::vector<UiRequest> request_list(const UiRequests& record);

}  // namespace plena::frontend
