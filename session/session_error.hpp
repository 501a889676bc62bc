#pragma once
#include <string>

#include "sdk/error_kind.hpp"

namespace plena {

// Kinds 0 to 9 are the core statuses 1 to 10 shifted down by one, then the host's own.
using ErrorKind = sdk::ErrorKind;
using sdk::error_kind_name;

// The error of the core host and of the session.
struct SessionError {
  ErrorKind kind = ErrorKind::internal;
  std::string message;
  // After a wrong_machine load: the machine the core said the content belongs to.
  std::string detail;
  // Something the run makes (a working copy, a save-memory file) could not be written.
  // The machine goes on; the run ends as an output not written.
  bool output_lost = false;
  // A file the run stands on (the working copy of the medium it was given) could not be
  // read: no fault of the program, and the run ends as a file that cannot be used.
  bool file_unusable = false;
  // The session has logged it already; whoever ends the run does not log it again.
  bool logged = false;
  // With output_lost: this write failed, but a later one may still land it, so nothing is
  // lost yet; what is still unwritten when the run ends is reported again without it.
  bool retried = false;
  // The start-up program or text did not get into the machine whole: a run given a number
  // of frames ends failed, in the window too.
  bool start_up = false;
  // With start_up: found when the frames asked for ran out, the machine's last picture
  // standing where the typing stopped.
  bool at_run_end = false;
};

}  // namespace plena
