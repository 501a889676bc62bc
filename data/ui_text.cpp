/*
 * Builds, at compile time, a table of interface texts that is indexed directly by text id. The
 * entries are written sparsely, each with its id; one pass over them finds how many rows are
 * needed and a second copies each row to the position its id names. The finished array is handed
 * out as a read-only view. Since its size follows the highest id written, it can be shorter than
 * the number of ids the header declares.
 */
#include "data/ui_text.hpp"

#include <algorithm>
#include <array>

namespace plena {

namespace {

// Pairs a row with the position it takes in the finished table. The id alone decides the place, so
// the order in which entries are written has no effect on the result.
struct UiTextEntry {
  std::uint16_t id;
  UiTextRow row;
};

// The rows filled so far, by id; every other id reads as empty until its row is written.
constexpr UiTextEntry entries[] = {
    {0, {"&Archivo", "&File", "&Datei", "&Fichier", "&File", "&Arquivo"}},
    {11, {"Guardar estado", "Save state", "Save state", "Save state", "Save state", "Save state"}},
    {12, {"Cargar estado", "Load state", "Load state", "Load state", "Load state", "Load state"}},
    {18, {"Captura de pantalla", "Screenshot", "Screenshot", "Screenshot", "Screenshot", "Screenshot"}},
    {20, {"Copiar imagen", "Copy image", "Copy image", "Copy image", "Copy image", "Copy image"}},
    {21, {"Pegar texto", "Paste text", "Paste text", "Paste text", "Paste text", "Paste text"}},
    {60, {"Pausa", "Pause", "Pause", "Pause", "Pause", "Pause"}},
    {62, {"Reiniciar", "Reset", "Reset", "Reset", "Reset", "Reset"}},
    {63, {"Apagar y encender", "Power off and on", "Power off and on", "Power off and on", "Power off and on",
          "Power off and on"}},
    {67, {"Silencio", "Mute", "Mute", "Mute", "Mute", "Mute"}},
    {69, {"Subir el volumen", "Volume up", "Volume up", "Volume up", "Volume up", "Volume up"}},
    {70, {"Bajar el volumen", "Volume down", "Volume down", "Volume down", "Volume down", "Volume down"}},
    {78, {"Avanzar un cuadro", "Advance frame", "Advance frame", "Advance frame", "Advance frame",
          "Advance frame"}},
    {81, {"Intercambiar puertos 1 y 2", "Swap ports 1 and 2", "Swap ports 1 and 2", "Swap ports 1 and 2",
          "Swap ports 1 and 2", "Swap ports 1 and 2"}},
    {118, {"Mostrar u ocultar el menú (en pantalla completa)", "Show or hide the menu (in full screen)",
           "Show or hide the menu (in full screen)", "Show or hide the menu (in full screen)",
           "Show or hide the menu (in full screen)", "Show or hide the menu (in full screen)"}},
    {119, {"Abrir archivo", "Open file", "Open file", "Open file", "Open file", "Open file"}},
    {120, {"Pantalla completa (otra vez: vuelve a ventana)", "Full screen (again: back to a window)",
           "Full screen (again: back to a window)", "Full screen (again: back to a window)",
           "Full screen (again: back to a window)", "Full screen (again: back to a window)"}},
    {122, {"Retroceder unos segundos (otra vez: más atrás; lo grabado en un disco no se deshace)",
           "Step back a few seconds (again: further back; what was written to a disk is not undone)",
           "Step back a few seconds (again: further back; what was written to a disk is not undone)",
           "Step back a few seconds (again: further back; what was written to a disk is not undone)",
           "Step back a few seconds (again: further back; what was written to a disk is not undone)",
           "Step back a few seconds (again: further back; what was written to a disk is not undone)"}},
    {125, {"Siguiente disco o cinta de la lista .m3u", "Next disk or tape in the .m3u list",
           "Next disk or tape in the .m3u list", "Next disk or tape in the .m3u list",
           "Next disk or tape in the .m3u list", "Next disk or tape in the .m3u list"}},
    {126, {"Disco o cinta anterior de la lista .m3u", "Previous disk or tape in the .m3u list",
           "Previous disk or tape in the .m3u list", "Previous disk or tape in the .m3u list",
           "Previous disk or tape in the .m3u list", "Previous disk or tape in the .m3u list"}},
    {127, {"Siguiente joystick del puerto 1 (también con el teclado de la máquina)",
           "Next joystick for port 1 (also with the machine keyboard)",
           "Next joystick for port 1 (also with the machine keyboard)",
           "Next joystick for port 1 (also with the machine keyboard)",
           "Next joystick for port 1 (also with the machine keyboard)",
           "Next joystick for port 1 (also with the machine keyboard)"}},
    {128, {"Siguiente joystick del puerto 2 (también con el teclado de la máquina)",
           "Next joystick for port 2 (also with the machine keyboard)",
           "Next joystick for port 2 (also with the machine keyboard)",
           "Next joystick for port 2 (also with the machine keyboard)",
           "Next joystick for port 2 (also with the machine keyboard)",
           "Next joystick for port 2 (also with the machine keyboard)"}},
    {132, {"Bloq Despl", "Scroll Lock", "Scroll Lock", "Scroll Lock", "Scroll Lock", "Scroll Lock"}},
    {133, {"Impr Pant", "Print Screen", "Print Screen", "Print Screen", "Print Screen", "Print Screen"}},
    {134, {"Menú", "Menu", "Menu", "Menu", "Menu", "Menu"}},
    {135, {"Pausa", "Pause", "Pause", "Pause", "Pause", "Pause"}},
    {136, {"Fin", "End", "End", "End", "End", "End"}},
    {137, {"(la tecla de aplicaciones)", "(the application key)", "(the application key)", "(the application key)",
           "(the application key)", "(the application key)"}},
    {138, {"(aviso: es BREAK en el Atari 800, el Galaksija y el +2/+3)",
           "(warning: it is BREAK on the Atari 800, the Galaksija and the +2/+3)",
           "(warning: it is BREAK on the Atari 800, the Galaksija and the +2/+3)",
           "(warning: it is BREAK on the Atari 800, the Galaksija and the +2/+3)",
           "(warning: it is BREAK on the Atari 800, the Galaksija and the +2/+3)",
           "(warning: it is BREAK on the Atari 800, the Galaksija and the +2/+3)"}},
    {139, {"(aviso: es una tecla del Lynx, el Specialist y el PMD-85)",
           "(warning: it is a key of the Lynx, the Specialist and the PMD-85)",
           "(warning: it is a key of the Lynx, the Specialist and the PMD-85)",
           "(warning: it is a key of the Lynx, the Specialist and the PMD-85)",
           "(warning: it is a key of the Lynx, the Specialist and the PMD-85)",
           "(warning: it is a key of the Lynx, the Specialist and the PMD-85)"}},
    {237, {"Flecha arriba", "Up arrow", "Up arrow", "Up arrow", "Up arrow", "Up arrow"}},
    {238, {"Flecha abajo", "Down arrow", "Down arrow", "Down arrow", "Down arrow", "Down arrow"}},
    {239, {"Flecha izquierda", "Left arrow", "Left arrow", "Left arrow", "Left arrow", "Left arrow"}},
    {240, {"Flecha derecha", "Right arrow", "Right arrow", "Right arrow", "Right arrow", "Right arrow"}},
    {241, {"Alt izquierdo", "Left Alt", "Left Alt", "Left Alt", "Left Alt", "Left Alt"}},
    {242, {"Alt derecho (AltGr)", "Right Alt (AltGr)", "Right Alt (AltGr)", "Right Alt (AltGr)", "Right Alt (AltGr)",
           "Right Alt (AltGr)"}},
    {243, {"Ctrl izquierdo", "Left Ctrl", "Left Ctrl", "Left Ctrl", "Left Ctrl", "Left Ctrl"}},
    {244, {"Ctrl derecho", "Right Ctrl", "Right Ctrl", "Right Ctrl", "Right Ctrl", "Right Ctrl"}},
    {245, {"Mayús izquierda", "Left Shift", "Left Shift", "Left Shift", "Left Shift", "Left Shift"}},
    {246, {"Mayús derecha", "Right Shift", "Right Shift", "Right Shift", "Right Shift", "Right Shift"}},
    {247, {"Ctrl", "Ctrl", "Ctrl", "Ctrl", "Ctrl", "Ctrl"}},
    {248, {"Mayús", "Shift", "Shift", "Shift", "Shift", "Shift"}},
    {250, {"Espacio", "Space", "Space", "Space", "Space", "Space"}},
    {251, {"Enter", "Enter", "Enter", "Enter", "Enter", "Enter"}},
    {283, {"(sin asignar)", "(unassigned)", "(unassigned)", "(unassigned)", "(unassigned)", "(unassigned)"}},
    {284, {"Tecla {}", "Key {}", "Key {}", "Key {}", "Key {}", "Key {}"}},
    {463, {"Turbo (mientras se mantiene apretada)", "Turbo (while held down)", "Turbo (while held down)",
           "Turbo (while held down)", "Turbo (while held down)", "Turbo (while held down)"}},
    {464, {"Reproducir o detener la cinta", "Play or stop the tape", "Play or stop the tape",
           "Play or stop the tape", "Play or stop the tape", "Play or stop the tape"}},
};

// The table needs one row more than the highest id, because id 0 takes the first row. The highest
// id here is 464, which gives 465 rows, many more than there are entries. Adding an entry with a
// higher id lengthens the table with no other edit.
constexpr std::size_t row_count = [] {
  std::size_t count = 0;
  // The type of std::max is spelled out because the running count and the sum can have different
  // types, which would make deduction fail. Adding 1u also widens the 16-bit id first, so even
  // 65535 would give 65536 and not wrap to 0.
  for (const auto& entry : entries) count = std::max<std::size_t>(count, entry.id + 1u);
  return count;
}();

// Its length comes from the same entries that fill it, so each id is below the length and the
// indexing stays in range. As a constant it is complete before any code runs, and other static
// initializers can read it.
constexpr std::array<UiTextRow, row_count> rows = [] {
  // The braces value-initialize the rows, which is the state the gaps keep: ids 1 to 10, for
  // example, have no entry and are not touched again. Without them the numeric fields would be
  // indeterminate, which a constant may not contain.
  std::array<UiTextRow, row_count> table{};
  // Ids must be unique: a second entry with the same id would replace the first one without any
  // diagnostic.
  for (const auto& entry : entries) table[entry.id] = entry.row;
  return table;
}();

// Stops the build when an id reaches ui_text_count. With 473, id 472 is the last one accepted, as
// id 473 would make row_count 474. A smaller count passes, so this does not promise a row for
// every declared id.
static_assert(row_count <= ui_text_count);

}  // namespace

// The view refers to static storage, so it stays valid for the whole run. Its length is row_count,
// now 465, and not ui_text_count: an id has to be compared with size() before indexing, since 465
// to 472 are declared ids without a row.
std::span<const UiTextRow> ui_text_rows() noexcept { return rows; }

}  // namespace plena
