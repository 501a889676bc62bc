#include "sdk/instance.hpp"

namespace plena::sdk {

thread_local std::string thread_error;

void set_thread_error(std::string_view text) noexcept { thread_error.assign(text); }

plena_status fail(plena_instance* instance, plena_status code, std::string_view text) noexcept {
  if (instance != nullptr) {
    instance->set_error(text);
  } else {
    set_thread_error(text);
  }
  return code;
}

plena_status fail(plena_instance* instance, const CoreError& error) noexcept {
  // A family that reports a failure with status 0 would make the host take it for
  // success; the broken invariant is an internal failure.
  const plena_status code = error.code == PLENA_STATUS_OK ? PLENA_STATUS_INTERNAL : error.code;
  return fail(instance, code, error.message);
}

void destroy_instance(plena_instance* instance) noexcept { delete instance; }

const char* last_error_text(const plena_instance* instance) noexcept {
  return instance != nullptr ? instance->error.c_str() : thread_error.c_str();
}

}  // namespace plena::sdk
