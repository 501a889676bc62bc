/*
 * Holds the user-facing texts as compile-time constants, with no logic of its own. Most are format
 * templates: the caller fills each {} by position, so changing the number or order of placeholders
 * means changing the calls that use the text. Others are complete as they stand, such as the hint
 * that main logs through log_text. Texts meant for direct output carry their own line breaks,
 * while the log messages have none.
 */
#pragma once
#include <string_view>

// Every text the start-up code shows to the user, in one place.
namespace plena::cli::msg {

// The one place for the version number; short_help and version_line leave a placeholder for it.
inline constexpr std::string_view version = "0.1.0";

// Command-line errors, in the order the parser checks them.
inline constexpr std::string_view unknown_option = "opcion desconocida: {}";
// The dash belongs to the text, so the option's name is passed without one: crt gives "-crt no
// lleva valor".
inline constexpr std::string_view takes_no_value = "-{} no lleva valor";
inline constexpr std::string_view missing_value = "falta el valor de -{} {}";
inline constexpr std::string_view value_not_utf8 = "el valor de -{} no es texto UTF-8 valido";
// Takes the option and then the prefix as given; output and shots/ would read "-output shots/:
// falta el nombre...".
inline constexpr std::string_view prefix_without_name = "-{} {}: falta el nombre de los archivos despues de la carpeta";
inline constexpr std::string_view one_command = "solo se puede pedir un comando por vez";
// The lower bound is written into the text and only the upper one is passed in, so a change of the
// lower bound must be made here as well.
inline constexpr std::string_view autoboot_delay_range = "-autoboot_delay debe ser un entero entre 0 y {}";
// Starts at 1, unlike the two ranges in seconds beside it, which accept 0.
inline constexpr std::string_view frames_range = "-frames debe ser un entero entre 1 y {}";
inline constexpr std::string_view stop_after_load_range = "-stop_after_load debe ser un entero entre 0 y {}";
inline constexpr std::string_view basic_method_values = "-basic_method debe ser type o inject";
// The accepted words are spelled out here and again in the option's help in the option table; a
// new mode has to be added to both.
inline constexpr std::string_view crt_values = "-crt debe ser off, fallback o full";
inline constexpr std::string_view loglevel_values = "-loglevel debe ser debug, info, warn o error";
inline constexpr std::string_view too_many_arguments = "demasiados argumentos: {} (se espera [maquina] [archivo])";
// An option given in a run that would not use it: named, with what to use instead.
inline constexpr std::string_view needs_headless = "-{} solo vale con -headless";
// Has its own text instead of needs_headless because a windowed run has a counterpart to point to,
// -capturefinal.
inline constexpr std::string_view output_needs_headless =
    "-output solo vale con -headless (con ventana, la captura es la de -capturefinal)";
inline constexpr std::string_view rewind_needs_headless =
    "-rewind solo vale con -headless (con ventana, se activa en Control > Permitir retroceder)";
// The mirror of output_needs_headless: each of the two names the other option as the one to use.
inline constexpr std::string_view capturefinal_needs_window =
    "-capturefinal solo vale con ventana (sin ventana, la captura es la de -output)";
inline constexpr std::string_view crt_needs_window =
    "-crt solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin efecto de TV)";
inline constexpr std::string_view frameblend_needs_window =
    "-frameblend solo vale con ventana (sin ventana, la captura es el cuadro de la maquina, sin mezclar)";
inline constexpr std::string_view window_needs_window = "-{} solo vale con ventana (con -headless no se abre ninguna)";
// Takes the option that does not fit first and the command second; the other order would blame the
// command.
inline constexpr std::string_view not_with_command = "-{} no vale con -{}: un comando no arranca ninguna maquina";
inline constexpr std::string_view autoboot_delay_needs_text =
    "-autoboot_delay solo vale con -autoboot_command o -basic_file (es la espera antes de tipear o cargar)";
inline constexpr std::string_view basic_method_needs_file = "-basic_method solo vale con -basic_file";
inline constexpr std::string_view capturefinal_needs_frames =
    "-capturefinal solo vale con -frames (la captura es la del ultimo cuadro de -frames)";
inline constexpr std::string_view command_takes_no_argument = "sobra el argumento {}: -{} no lleva argumentos";
// Takes the surplus argument, the command and the value it accepts, in that order: x, listfull and
// [patron] read "sobra el argumento x: -listfull lleva solo [patron]".
inline constexpr std::string_view command_takes_one_argument = "sobra el argumento {}: -{} lleva solo {}";

// Logged at level info right after a command-line error.
inline constexpr std::string_view hint = "plenumbra -help muestra la ayuda; plenumbra -showusage, todas las opciones.";

// The second stage: free arguments, launch, runs and trace file.
inline constexpr std::string_view unknown_machine = "maquina desconocida o con definicion invalida: {}";
// Used for a surplus free argument when -machine has already named the machine; too_many_arguments
// covers the general case.
inline constexpr std::string_view machine_already_chosen =
    "demasiados argumentos: {} (la maquina ya se eligio con -machine)";
inline constexpr std::string_view checking_roms = "revisando las ROMs de arranque de {}";
inline constexpr std::string_view data_root_not_folder = "la raiz de datos no es una carpeta: {}";
inline constexpr std::string_view bios_link_not_folder =
    "la carpeta de las ROMs es un enlace que no lleva a ninguna carpeta: {}";
inline constexpr std::string_view bios_not_folder = "la carpeta de las ROMs no es una carpeta: {}";
// Two placeholders, the folder and then the reason.
inline constexpr std::string_view bios_unreadable = "no se puede leer la carpeta de las ROMs: {}: {}";
inline constexpr std::string_view basic_file_failed = "-basic_file {}: {}";
inline constexpr std::string_view basic_file_no_lines =
    "programa BASIC del arranque: no se cargo: {} no tiene ninguna linea numerada";
// The line comes before the file name here, while basic_file_no_lines takes the file name alone.
inline constexpr std::string_view basic_file_unnumbered =
    "programa BASIC del arranque: no se cargo: la linea {} de {} no tiene numero de linea";
inline constexpr std::string_view input_file_failed = "-input_file {}: {}";
// The placeholder receives the error of attach_trace, which may already hold both path and reason
// as "path: reason".
inline constexpr std::string_view trace_not_created = "no se pudo crear el archivo de rastreo: {}";
inline constexpr std::string_view trace_not_written = "no se pudo escribir el archivo de rastreo {}: {}";
inline constexpr std::string_view output_not_written = "no se pudo escribir la salida: {}";
// This text and the next three are bare reasons without a placeholder, worded to follow the colon
// of a message such as output_not_written.
inline constexpr std::string_view output_no_space = "no queda espacio donde va la salida";
inline constexpr std::string_view output_closed = "se cerro lo que recibia la salida";
inline constexpr std::string_view output_not_open = "la salida estandar no esta abierta";
inline constexpr std::string_view output_write_error = "error de escritura";
inline constexpr std::string_view file_no_space = "no queda espacio en el disco";
inline constexpr std::string_view file_no_quota = "se acabo la cuota de disco";
inline constexpr std::string_view file_too_big = "el archivo llego al tamano maximo permitido";
// The run's error message followed by the name of its kind in brackets.
inline constexpr std::string_view run_failed = "{} ({})";
// Both placeholders take the same machine id, once for the sentence and once for the option to
// type, so the caller passes it twice.
inline constexpr std::string_view run_suggestion = "para abrirlo, elija la maquina {} (-machine {})";
// The checksums use the same eight-digit hex form as the JSON record, so the log line and the file
// can be compared directly.
inline constexpr std::string_view headless_done = "{} cuadros de {}: imagen {:08x}, sonido {:08x} -> {}";
inline constexpr std::string_view error_box_title = "Plenumbra";
inline constexpr std::string_view app_name = "Plenumbra";

// Needs a description of the error; internal_error_unknown is the form for when there is none.
inline constexpr std::string_view internal_error = "error interno: {}";
inline constexpr std::string_view internal_error_unknown = "error interno desconocido";

// The short help: 14 lines; its one placeholder is the version. It reads no file, so it
// cannot know whether a copy of the reference travels with the program: it names the
// reference as the project's.
inline constexpr std::string_view short_help =
    "Plenumbra {}\n"
    "Emulador de computadoras y consolas.\n"
    "\n"
    "Uso:  plenumbra [maquina] [archivo] [opciones]\n"
    "\n"
    "        plenumbra -showusage    todas las opciones\n"
    "        plenumbra -listfull     lista de maquinas\n"
    "        plenumbra -listmedia    archivos que acepta cada maquina\n"
    "        plenumbra -verifyroms   ROMs de arranque que hay en bios/ y las que faltan\n"
    "\n"
    "Sin argumentos se abre la ventana para elegir la maquina. Con un archivo y sin\n"
    "maquina, se usa la del perfil del juego o la ultima elegida.\n"
    "Ejemplos:  plenumbra spectrum juego.tap      plenumbra juego.z80 -nowindow\n"
    "Mas informacion en docs/cli.md del proyecto Plenumbra.\n";

inline constexpr std::string_view version_line = "plenumbra {}\n";

inline constexpr std::string_view usage_first_line = "Uso: plenumbra [maquina] [archivo] [opciones]\n";
// Opens with a line break, which leaves a blank line after a list whose last line has been ended.
inline constexpr std::string_view usage_footer =
    "\nLas opciones van con uno o dos guiones y su valor separado por un espacio o por\n"
    "'=' (-frames 10, --frames=10). Codigos de salida: ver docs/cli.md.\n";

}  // namespace plena::cli::msg
