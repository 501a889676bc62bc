#pragma once
// A machine family for session tests, steered by its definition document:
//   "create_error": text       create fails with invalid_argument and that text
//   "fail_run_at": n           run_frame fails once, when n frames have run
//   "audio": [rate, channels]  announces that format and gives 100 sample frames a frame
//   "tape_active": [a, b]      one tape unit, active while a <= frames < b
//   "refuse_states": true      load_state refuses every state
//   "no_states": true          save_state answers unsupported
//   "geometry": true           announces a 4 by 2 picture
// The picture is 4 by 2 XRGB8888, every pixel the number of frames run. After every
// frame a trace line gives the frame count and the 16 bytes of RAM in hexadecimal.
#include "sdk/plena_core.h"

namespace plena::test {

const plena_core_api* session_fake_entry();

}  // namespace plena::test
