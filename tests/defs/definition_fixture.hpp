/*
 * Supplies one complete, valid machine definition as a JSON value for tests to parse as it stands
 * or to alter with JSON Patch. Each call parses the text again, so a caller may change its copy
 * without affecting another. Tests address members by JSON Pointer, such as /options/3/default or
 * /bios/1/required, so the order of the lists matters as much as their contents.
 */
#pragma once

#include <nlohmann/json.hpp>

namespace plena::test {

// A trimmed Spectrum 48K definition: every section the host reads, options of
// each type (0 uspeech, 1 fast_load, 2 joystick1, 3 issue, 4 brightness).
inline nlohmann::json spectrum_document() {
  // The json delimiter is needed because the label "Cursor (Protek/AGF)" contains a parenthesis
  // followed by a quote, which would end a plain raw string. Backslashes reach the JSON parser
  // untouched, so the boot text decodes to LOAD, two quotes and a line feed. Several values sit
  // where a small change breaks a rule: screen x plus width is 48 + 256 = 304 of 352, so x can
  // grow to 96 before the screen leaves the picture. The option patches point into chips, media
  // and input, so removing or reordering those sections can make a patch fail.
  return nlohmann::json::parse(R"json({
  "schema_version": 1,
  "id": "zx-spectrum-48k",
  "mame": "spectrum",
  "name": "ZX Spectrum 48K",
  "manufacturer": "Sinclair Research",
  "family": "ZX Spectrum",
  "year": 1982,
  "core": "sinclair-spectrum",
  "accuracy": "cycle_exact",
  "cpu": {"type": "z80", "clock_hz": 3500000},
  "memory": [
    {"region": "rom", "start": "0x0000", "size": "0x4000", "source": "bios:spectrum.rom"},
    {"region": "ram", "start": "0x4000", "size": "0xC000", "contended": ["0x4000", "0x7FFF"]}
  ],
  "chips": [
    {"type": "ula-spectrum", "params": {"model": "48k", "issue": 3}},
    {"type": "beeper"}
  ],
  "bios": [
    {"name": "spectrum.rom", "size": 16384, "crc32": "ddee531f", "required": true},
    {"name": "currah.rom", "size": 2048, "crc32": "ce7cf52e", "required": false}
  ],
  "video": {"width": 352, "height": 296, "max_width": 352, "max_height": 296,
            "aspect_ratio": 1.1892,
            "screen": {"x": 48, "y": 48, "width": 256, "height": 192},
            "refresh_hz": 50.08},
  "audio": {"channels": 1, "output": "tv"},
  "basic": {"dialect": "zx-spectrum-48"},
  "media": {
    "cartridge": {"extensions": ["rom"]},
    "tape": {"extensions": ["tap", "tzx"], "fast_load": true, "auto_play": true, "sound": true},
    "snapshot": {"extensions": ["sna", "z80", "szx"]}
  },
  "input": {"keyboard": "zx-spectrum", "keyboard_focus": "program",
            "joystick_table": "zx-spectrum",
            "joystick_devices": ["kempston", "sinclair1", "sinclair2", "cursor"],
            "joysticks": ["kempston", "none"]},
  "boot": {"tape": {"type": "LOAD \"\"\n"}},
  "options": [
    {"id": "uspeech", "label": "Currah uSpeech", "tab": "peripherals", "type": "toggle",
     "default": false, "requires_reset": true, "content_crc32": ["969108b3", "F35496B8"],
     "patch_on": [{"op": "add", "path": "/chips/-",
                   "value": {"type": "uspeech", "params": {"rom": "currah.rom"}}}]},
    {"id": "fast_load", "label": "Carga rápida de cinta", "tab": "advanced", "type": "toggle",
     "default": true, "requires_reset": false,
     "patch_off": [{"op": "replace", "path": "/media/tape/fast_load", "value": false}]},
    {"id": "joystick1", "label": "Dispositivo en el puerto 1", "tab": "peripherals",
     "type": "choice", "default": "kempston",
     "values": [
       {"id": "none", "label": "Ninguno",
        "patch": [{"op": "replace", "path": "/input/joysticks/0", "value": "none"}]},
       {"id": "kempston", "label": "Kempston",
        "patch": [{"op": "replace", "path": "/input/joysticks/0", "value": "kempston"}]},
       {"id": "cursor", "label": "Cursor (Protek/AGF)",
        "patch": [{"op": "replace", "path": "/input/joysticks/0", "value": "cursor"}]}
     ]},
    {"id": "issue", "label": "Placa", "tab": "advanced", "type": "choice", "default": "3",
     "requires_reset": true,
     "values": [
       {"id": "2", "label": "Issue 2",
        "patch": [{"op": "replace", "path": "/chips/0/params/issue", "value": 2}]},
       {"id": "3", "label": "Issue 3", "patch": []}
     ]},
    {"id": "brightness", "label": "Brillo", "tab": "general", "type": "range",
     "default": 5, "min": 0, "max": 10}
  ]
})json");
}

}  // namespace plena::test
