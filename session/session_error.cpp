/*
 * Translates core status numbers into error kinds; zero and negatives become unknown_code.
 */
#include "session/session_error.hpp"

namespace plena {

ErrorKind error_kind_from_status(int32_t status) {
  if (status >= 1 && status <= 10) return static_cast<ErrorKind>(status - 1);
  return ErrorKind::unknown_code;
}

}  // namespace plena
