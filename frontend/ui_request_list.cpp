/*
 * Tries `read_request` for each type in the order `for_each_request_type` gives, keeping those
 * that yield a request.
 */
#include "frontend/ui_request_list.hpp"

namespace plena::frontend {

std::vector<UiRequest> request_list(const UiRequests& record) {
  std::vector<UiRequest> list;
  for_each_request_type([&]<typename T>() {
    if (auto request = read_request<T>(record)) list.push_back(std::move(*request));
  });
  return list;
}

}  // namespace plena::frontend
