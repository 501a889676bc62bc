#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/ui_model.hpp"

namespace plena::frontend {

// "Normal" for 1, "Unlimited" for 0, else "{}x" with the multiplier.
std::string speed_label(std::uint32_t multiplier);

// "{} fps" with the rate without decimals.
std::string format_fps(double rate);

// "Drive A spinning", with " (side B)" when the disk is turned over.
std::string format_drive_activity(const DriveView& drive);

// The speed part of the status bar: "fast loading" or "100%" at normal speed, else the
// speed's label. At normal speed a measured `share` of the machine's own rate that strays
// from it (off_pace) shows instead, as a whole percentage: what the machine really runs at.
std::string format_fast_loading(std::uint32_t speed, bool fast_loading, std::optional<double> share = {});

// A measured share of the machine's rate far enough from 1 that the machine does not keep
// its pace (0: nothing ran); none is no measure.
bool off_pace(std::optional<double> share);

// How long ago a step-back point was taken: "59 s ago", "1:05 ago", "75:00 ago".
std::string format_age(std::uint64_t seconds);

}  // namespace plena::frontend
