#!/usr/bin/env bash
# Draws the interface's windows on a virtual X server and saves them as .bmp pictures for a
# person to look at: scripts/ui-gallery.sh [folder] (default build/ui-gallery). Each tool
# window is drawn in English and German over a 544x484 main window (the 48K at scale 2) and
# over a 1024x768 one, named <window>-<width>x<height>-<language>.bmp.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PLENUMBRA_BUILD:-$root/build}
folder=$(realpath -m "${1:-$build/ui-gallery}")
program=$build/tests/ui/imgui/ui_imgui_test
if [[ ! -x $program ]]; then
  echo "falta $program: compilá el objetivo ui_imgui_test" >&2
  exit 1
fi
mkdir -p "$folder"
PLENUMBRA_GALLERY=$folder SDL_VIDEO_DRIVER=x11 SDL_AUDIO_DRIVER=dummy \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" --gtest_filter='ImGuiGallery.*'
ls -l "$folder"/*.bmp
