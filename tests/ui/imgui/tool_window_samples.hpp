#pragma once

// Filled tool-window states shared by the window tests and the gallery.
#include <cstdint>
#include <vector>

#include "session/rewind_list.hpp"
#include "ui/basic_program_model.hpp"
#include "ui/cheats_model.hpp"
#include "ui/tape_recorder_model.hpp"

namespace plena::frontend {

// A playing tape on a machine with every option: header, data, pause, header, data.
inline void fill_playing_tape(TapeRecorderModel& model) {
  TapeStatus status;
  status.has_recorder = true;
  status.has_tape = true;
  status.name = "manic miner.tzx";
  status.playing = true;
  status.current_block = 1;
  status.block_count = 5;
  status.options = {true, false, true, false, true};
  model.clear();
  model.set_status(status);
  model.set_blocks({
      {MediaBlockKind::header, 0, "ManicMiner", 17, 2400},
      {MediaBlockKind::data, std::nullopt, "", 6912, 15230},
      {MediaBlockKind::pause, std::nullopt, "", 0, 1000},
      {MediaBlockKind::header, 3, "mmcode", 17, 2400},
      {MediaBlockKind::data, std::nullopt, "", 32768, 67120},
  });
}

// A byte search down to three candidates, and two cheats of a loaded game.
inline void fill_cheats(CheatsModel& model) {
  model.set_cheats({{"Vidas infinitas", 0x8A3C, false, 5, cheat_mode_frame, true},
                    {"Nivel 10", 0x9001, false, 10, cheat_mode_once, false}},
                   true);
  RamSearchReport report;
  report.active = true;
  report.count = 3;
  report.entries = {{0x5C78, 3}, {0x8A3C, 2}, {0xA010, 2}};
  model.set_search_report(report);
}

// A square thumbnail of one colour with a lighter frame, `side` pixels wide and high.
inline Thumbnail thumbnail(std::uint32_t width, std::uint32_t height, std::uint32_t colour) {
  Thumbnail picture{width, height, std::vector<std::uint32_t>(std::uint64_t{width} * height, colour)};
  for (std::uint32_t x = 0; x < width; ++x) {
    picture.pixels[x] = 0xFFFFFF;
    if (height > 0) picture.pixels[std::uint64_t{height - 1} * width + x] = 0xFFFFFF;
  }
  return picture;
}

// A finished BASIC load that met problems on two lines and in the RUN the loader added.
inline void fill_basic_job(BasicProgramModel& model) {
  model.file_path = "/home/ana/listados/juego.bas";
  model.numbering = true;
  TypingStatus status;
  status.outcome = TypingOutcome::done;
  status.program = true;
  status.lines_done = 38;
  status.lines_total = 40;
  status.issues = {
      {12, TypingIssueCode::syntax, ""}, {27, TypingIssueCode::character, "{"}, {0, TypingIssueCode::syntax, ""}};
  model.set_status({true, status});
}

}  // namespace plena::frontend
