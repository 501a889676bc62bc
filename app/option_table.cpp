/*
 * Defines the command-line options as one constant table, together with the titles of the groups
 * they are listed under. Both are read through the two functions at the end, one giving a view of
 * the whole table and the other a title by group. Rows and titles are found by the numeric value
 * of their enumerators, so their order matters. For the option rows this is checked while
 * compiling.
 */
#include "app/options.hpp"

namespace plena::cli {

namespace {

using enum OptionId;
using enum ValueKind;
using G = OptionGroup;

// A row holds the id, up to three spellings without dashes, whether a value is taken, how that
// value is shown, the help text and the group. An empty spelling only fills the array. Rows must
// follow the order of OptionId, so a new option needs its row at the same position as its
// enumerator. Groups are written through G because the ids are in scope unqualified and some
// names, such as window, exist in both enumerations.
constexpr std::array<OptionSpec, option_count> table = {{
    {help, {"help", "h", "?"}, none, "", "Muestra la ayuda corta.", G::commands},
    {showusage, {"showusage", "su", ""}, none, "", "Muestra todas las opciones (esta lista).", G::commands},
    {version, {"version", "", ""}, none, "", "Muestra la version.", G::commands},
    {listfull, {"listfull", "ll", ""}, optional, "[patron]",
     "Lista las maquinas: nombre, nombre de MAME y descripcion.", G::commands},
    {listmedia, {"listmedia", "lm", ""}, optional, "[patron]",
     "Tipos de medio y extensiones que acepta cada maquina.", G::commands},
    {listroms, {"listroms", "lr", ""}, optional, "[patron]",
     "ROMs de arranque (BIOS) que necesita cada maquina.", G::commands},
    {verifyroms, {"verifyroms", "vr", ""}, optional, "[patron]",
     "Revisa que ROMs de arranque hay en bios/ y cuales faltan.", G::commands},
    {validate, {"validate", "valid", ""}, none, "",
     "Revisa las definiciones de maquina (van dentro del programa).", G::commands},
    {listsystems, {"listsystems", "list-systems", ""}, none, "",
     "Lista las maquinas en JSON (API de metadata para frontends).", G::commands},
    {systeminfo, {"systeminfo", "system-info", ""}, required, "<maquina>",
     "Datos de una maquina en JSON: CPU, medios, BIOS, teclado, joysticks, opciones.", G::commands},
    {machine, {"machine", "", ""}, required, "<maquina>",
     "Maquina a usar (id o nombre de MAME); tambien va como primer argumento.", G::machine_and_data},
    {datadir, {"datadir", "data-dir", ""}, required, "<carpeta>",
     "Raiz de datos (por defecto, la carpeta del programa).", G::machine_and_data},
    {autoboot_command, {"autoboot_command", "autoboot-command", "ab"}, required, "<texto>",
     "Tipea <texto> en la maquina al arrancar (\\n es ENTER).", G::machine_and_data},
    {autoboot_delay, {"autoboot_delay", "autoboot-delay", ""}, required, "<segundos>",
     "Segundos de maquina emulada antes de tipear -autoboot_command (0).", G::machine_and_data},
    {basic_file, {"basic_file", "basic-file", "bas"}, required, "<archivo>",
     "Programa BASIC desde un texto, al arrancar (junto con -autoboot_command).", G::machine_and_data},
    {basic_method, {"basic_method", "basic-method", ""}, required, "<type|inject>",
     "Tipear el programa de -basic_file (type) o cargarlo en memoria (inject).", G::machine_and_data},
    {window, {"window", "w", ""}, none, "", "Arranca en ventana (lo normal).", G::window},
    {nowindow, {"nowindow", "now", ""}, none, "", "Arranca en pantalla completa.", G::window},
    {crt, {"crt", "", ""}, required, "<modo>",
     "Efecto de TV: off, fallback o full (sin la opcion, el del menu Ver).", G::window},
    {frameblend, {"frameblend", "", ""}, none, "",
     "Mezcla cada imagen con la anterior (contra el parpadeo; sin la opcion, la del menu Ver).", G::window},
    {headless, {"headless", "", ""}, none, "",
     "Sin ventana: corre unos cuadros y guarda la captura final y los hashes.", G::testing},
    {frames, {"frames", "", ""}, required, "<n>",
     "Cuadros a correr sin ventana (100); con ventana, cierra despues de ese cuadro.", G::testing},
    {stop_after_load, {"stop_after_load", "stop-after-load", ""}, required, "<segundos>",
     "Sin ventana: termina <segundos> despues de que acabe la carga (-frames es el maximo).", G::testing},
    {input_file, {"input_file", "input-file", ""}, required, "<archivo>",
     "Sin ventana: entradas grabadas por cuadro (raton, pistola, joystick, teclas).", G::testing},
    {output, {"output", "", ""}, required, "<prefijo>",
     "Salida del modo sin ventana: <prefijo>.bmp y <prefijo>.json.", G::testing},
    {capturefinal, {"capturefinal", "capture-final", ""}, required, "<prefijo>",
     "Con ventana y -frames: guarda el ultimo cuadro mostrado (pruebas).", G::testing},
    {trace, {"trace", "", ""}, required, "<archivo>", "Escribe el rastreo de ejecucion en <archivo>.", G::testing},
    {rewind, {"rewind", "", ""}, none, "",
     "Sin ventana: guarda los puntos de rebobinado, como la ventana (medir su costo).", G::testing},
    {loglevel, {"loglevel", "log-level", ""}, required, "<nivel>",
     "Mensajes: debug, info, warn o error (info).", G::testing},
    {verbose, {"verbose", "v", ""}, none, "", "Igual que -loglevel debug.", G::testing},
}};

// Compares each row's id with its position. If the rows of listfull and listmedia changed places,
// table[3] would hold id 4 and the result would be false. A repeated id fails too, since it can
// match only one position. So does a row left out: the rows after it move up, and the array's last
// element is filled with zeros, which is the id of help.
constexpr bool ids_in_order() {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (static_cast<std::size_t>(table[i].id) != i) return false;
  }
  return true;
}
// Runs at compile time, so a misplaced row stops the build instead of making a lookup return
// another option's data.
static_assert(ids_in_order(), "the option table is indexed by id");

// Titles stand in the order of OptionGroup's values, because option_group_name uses the value as
// the index; a new group needs its title at the matching place.
constexpr std::array<std::string_view, option_group_count> group_names = {
    "Comandos (consultan y terminan, sin abrir ninguna maquina)",
    "Maquina y datos",
    "Ventana",
    "Pruebas y depuracion",
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run and callers
// need no copy.
std::span<const OptionSpec> option_table() { return table; }

// A value outside the enumeration's groups makes at() throw std::out_of_range instead of reading
// past the array.
std::string_view option_group_name(OptionGroup group) { return group_names.at(static_cast<std::size_t>(group)); }

}  // namespace plena::cli
