#pragma once
#include <string>
#include <string_view>

#include "sdk/plena_core.h"

// The base of every core instance, opaque to the host. Its error text is what last_error
// gives for the instance.
struct plena_instance {
  plena_instance() = default;
  plena_instance(const plena_instance&) = delete;
  plena_instance& operator=(const plena_instance&) = delete;
  virtual ~plena_instance() = default;

  // Memory exhaustion while copying the text ends the program: a failure report must not
  // itself fail.
  void set_error(std::string_view text) noexcept { error.assign(text); }

  std::string error;
};

namespace plena::sdk {

// The error of family code inside a core: a status other than 0 and the complete text.
struct CoreError {
  plena_status code = PLENA_STATUS_INTERNAL;
  std::string message;
};

// The last failure of the calling thread that had no instance to go to (info,
// machine_info, create, and any operation given a null instance). The only state the
// cores keep per thread.
extern thread_local std::string thread_error;

void set_thread_error(std::string_view text) noexcept;

// Stores the text where the operation's failure belongs (the instance when there is one)
// and gives the status back for the wrapper to return.
plena_status fail(plena_instance* instance, plena_status code, std::string_view text) noexcept;
plena_status fail(plena_instance* instance, const CoreError& error) noexcept;

// The destroy and last_error slots, the same functions in every table.
void destroy_instance(plena_instance* instance) noexcept;
const char* last_error_text(const plena_instance* instance) noexcept;

}  // namespace plena::sdk
