/*
 * Holds the error texts and labels shown to the user as compile-time string views, in Spanish with
 * ASCII letters only. Because they are constexpr, fmt can check placeholders against arguments
 * while compiling, but it fills them purely by position: rewording a text so that two values trade
 * places still compiles and shows them swapped. Texts without placeholders are copied whole,
 * joined with a value, or handed out as C pointers through data(). That last use works because
 * every view covers a complete string literal, whose terminating NUL follows it.
 */
#pragma once
#include <string_view>

// Every text the core interface and the state code show, in one place. Texts with "{}"
// are fmt format strings.
namespace plena::sdk::msg {

using T = std::string_view;

// Argument faults of the operation wrappers.
inline constexpr T info_null = "info: out nulo";
// The word before the colon is the operation's field name in plena_core_api, so a rename there has
// to be repeated here. "instancia nula" names the null pointer, while "argumento nulo" leaves open
// which of several pointers it was.
inline constexpr T machine_info_null = "machine_info: id nulo";
inline constexpr T create_null = "create: parametros nulos";
inline constexpr T reset_invalid = "reset: argumento invalido";
inline constexpr T load_content_null = "load_content: instancia nula";
inline constexpr T media_list_null = "media_list: argumento nulo";
inline constexpr T media_insert_null = "media_insert: instancia nula";
inline constexpr T media_eject_null = "media_eject: instancia nula";
inline constexpr T media_position_null = "media_position: argumento nulo";
inline constexpr T media_control_null = "media_control: instancia nula";
inline constexpr T media_control_order = "media_control: orden desconocida";
inline constexpr T media_save_null = "media_save: argumento nulo";
inline constexpr T media_blocks_null = "media_blocks: argumento nulo";
inline constexpr T media_seek_null = "media_seek: instancia nula";
inline constexpr T type_text_null = "type_text: argumento nulo";
inline constexpr T basic_load_null = "basic_load: argumento nulo";
inline constexpr T basic_list_null = "basic_list: argumento nulo";
inline constexpr T typing_status_null = "typing_status: argumento nulo";
inline constexpr T typing_stop_null = "typing_stop: instancia nula";
inline constexpr T run_frame_null = "run_frame: instancia nula";
inline constexpr T run_ticks_null = "run_ticks: instancia nula";
inline constexpr T video_null = "video: argumento nulo";
inline constexpr T audio_null = "audio: argumento nulo";
inline constexpr T input_devices_null = "input_devices: argumento nulo";
inline constexpr T set_input_null = "set_input: argumento nulo";
inline constexpr T state_size_null = "state_size: argumento nulo";
inline constexpr T save_state_invalid = "save_state: argumento invalido";
inline constexpr T load_state_invalid = "load_state: argumento invalido";
inline constexpr T memory_null = "memory: argumento nulo";
inline constexpr T options_null = "options: instancia nula";
inline constexpr T set_option_null = "set_option: argumento nulo";
inline constexpr T trace_null = "trace: instancia nula";
inline constexpr T registers_null = "registers: instancia nula";
inline constexpr T peek_null = "peek: argumento nulo";
inline constexpr T poke_null = "poke: instancia nula";

// Output protocols.
inline constexpr T array_too_small = "{}: hace falta lugar para {} elementos";
// Unlike array_too_small, this text and the next carry no placeholder, so the size needed cannot
// be read from the message.
inline constexpr T media_save_small = "media_save: buffer chico";
inline constexpr T save_state_small = "save_state: buffer chico";

// Content checks of load_content and media_insert.
inline constexpr T content_invalid = "contenido invalido";
inline constexpr T content_by_path = "este core solo acepta contenido por bytes";
inline constexpr T media_kind_unknown = "tipo de medio desconocido";

// create, load_state, set_option and exceptions.
inline constexpr T definition_json_invalid = "definicion JSON invalida";
// The core comes first and the machine it lacks second; both are quoted so that an empty id still
// shows.
inline constexpr T machine_not_in_core = "el core '{}' no implementa '{}'";
inline constexpr T family_returned_null = "create: la familia devolvio nulo";
inline constexpr T restore_failed = "load_state: no se pudo restaurar el estado anterior";
// Ends in a space and has no placeholder because the option is appended to it. Passing the option
// to fmt::format with this text would lose it, since fmt ignores surplus arguments.
inline constexpr T option_json_invalid = "valor JSON invalido para la opcion ";
inline constexpr T unknown_exception = "excepcion desconocida";

// Features a machine does not have.
inline constexpr T no_tape = "la maquina no tiene cinta";
inline constexpr T no_typed_text = "la maquina no acepta texto tipeado";
inline constexpr T no_basic = "la maquina no tiene BASIC";
inline constexpr T no_keyboard = "la maquina no tiene teclado";
inline constexpr T no_addressable_memory = "la maquina no tiene memoria direccionable";

// Texts every family's own operations share.
inline constexpr T unknown_machine = "maquina desconocida";
inline constexpr T xrgb8888_refused = "el programa no acepta el formato XRGB8888";
// The operation takes a 32-bit address, so values above 0xFFFF can arrive. The limit is written
// into the text and must change together with the check.
inline constexpr T peek_beyond = "peek: direccion mayor que 0xFFFF";
inline constexpr T poke_not_ram = "poke: la direccion no es RAM";

// The media units of every family with a tape deck, drives or cartridge slots.
inline constexpr T tape_label = "Cinta";
// Labels must stay whole literals: plena_media_unit holds its label as a const char*, which has no
// length and relies on the terminating NUL.
inline constexpr T disk_a_label = "Disco A";
inline constexpr T disk_b_label = "Disco B";
inline constexpr T cartridge_label = "Cartucho";
// The placeholder stands where the other texts have the operation name, so one text serves several
// media operations, for example "media_eject: esa unidad no existe".
inline constexpr T no_such_unit = "{}: esa unidad no existe";
inline constexpr T not_a_tape = "{}: esa unidad no es una cinta";
inline constexpr T no_blank_cartridge = "no hay cartuchos en blanco";
inline constexpr T tape_not_turned = "media_control: una cinta no se da vuelta";
inline constexpr T tape_no_protect = "media_control: la cinta no tiene proteccion contra escritura";
inline constexpr T save_no_tape = "media_save: no hay cinta puesta";
inline constexpr T save_no_disk = "media_save: esa unidad no tiene un disco";
inline constexpr T tape_not_savable = "{}: ese formato de cinta no se puede guardar";
inline constexpr T medium_error = "{}: {}";
inline constexpr T seek_past_end = "media_seek: la cinta no tiene el bloque {}";

// Options and input devices every keyboard family shares.
inline constexpr T option_unknown = "opcion desconocida: {}";
inline constexpr T option_not_bool = "{}: debe ser true o false";
// Takes the port number counted from 1, then the refused value as JSON. A string therefore keeps
// its quotes: port 2 and the value abc end in puerto 2: "abc".
inline constexpr T joystick_refused = "joystick no valido para el puerto {}: {}";
// port_options.cpp passes this label and the next to the host through data(), so neither may
// become a view of part of a longer text.
inline constexpr T keyboard_label = "Teclado";
inline constexpr T empty_port_label = "Ninguno";
inline constexpr T too_many_ports = "input_devices: demasiados puertos";

// State blocks: writer.
inline constexpr T block_inside_block = "bloque '{}' abierto dentro de otro bloque";
// The quotes around the placeholder make an empty name visible, as in "nombre de bloque invalido:
// ''".
inline constexpr T block_name_invalid = "nombre de bloque invalido: '{}'";
inline constexpr T end_without_begin = "end_block sin begin_block";
inline constexpr T block_too_large = "bloque demasiado grande (mas de 4 GiB)";
inline constexpr T last_block_open = "falta end_block del ultimo bloque";

// State blocks: reader.
inline constexpr T block_inside_named = "bloque '{}' abierto dentro de '{}'";
inline constexpr T block_missing = "estado incompleto: falta el bloque '{}'";
// The expected name goes first and the name found second. block_other_version has the opposite
// order, so arguments cannot be copied from one call to the other.
inline constexpr T block_other_name = "estado incompatible: se esperaba el bloque '{}' y hay '{}'";
// Name, version found, version this program uses: 'x', 2 and 3 give "bloque 'x' version 2 (este
// programa usa la 3)".
inline constexpr T block_other_version = "estado incompatible: bloque '{}' version {} (este programa usa la {})";
inline constexpr T block_truncated = "estado incompleto: bloque '{}' truncado";
inline constexpr T field_missing = "estado incompleto: bloque '{}', campo '{}'";
inline constexpr T block_other_size = "estado incompatible: el bloque '{}' tiene otro tamano";
inline constexpr T block_left_open = "falta end_block del bloque '{}'";
inline constexpr T bytes_after_last_block = "estado incompatible: sobran datos despues del ultimo bloque";

// Save-state file.
inline constexpr T state_too_large = "estado demasiado grande";
inline constexpr T header_too_large = "cabecera de estado demasiado grande";
inline constexpr T compress_failed = "no se pudo comprimir el estado";
inline constexpr T compressed_too_large = "estado comprimido demasiado grande";
inline constexpr T file_too_short = "no es un archivo de estado de Plenumbra (demasiado corto)";
inline constexpr T file_bad_magic = "no es un archivo de estado de Plenumbra";
inline constexpr T file_bad_crc = "archivo de estado danado (CRC32 no coincide)";
// The version read from the file comes first and the supported one second, the same order as
// block_other_version.
inline constexpr T file_bad_version = "version de archivo de estado {} no soportada (se espera {})";
inline constexpr T file_header_truncated = "cabecera de estado truncada";
inline constexpr T file_content_truncated = "contenido de estado truncado";
inline constexpr T file_raw_size_invalid = "tamano de estado invalido";
inline constexpr T file_content_damaged = "contenido de estado danado (no descomprime)";

// Definition fields a core reads ("definicion: {pointer}: {text}").
inline constexpr T definition_error = "definicion: {}: {}";
// This text and those after it fill the second placeholder of definition_error, so they are worded
// to follow a colon and have no prefix: the pointer /a/b gives "definicion: /a/b: falta". One with
// placeholders of its own has to be formatted first and its result passed on.
inline constexpr T field_absent = "falta";
inline constexpr T not_unsigned = "debe ser un entero sin signo";
inline constexpr T out_of_range = "fuera de rango";
inline constexpr T not_bool = "debe ser true o false";
inline constexpr T not_text = "debe ser un texto";
inline constexpr T not_list = "debe ser una lista";
inline constexpr T not_object = "debe ser un objeto";
inline constexpr T not_number = "debe ser un numero";
inline constexpr T cpu_not_z80 = "debe ser z80";
inline constexpr T clock_differs = "la maquina va a {} Hz";
inline constexpr T aspect_invalid = "numero mayor que 0";
// Four numbers in two pairs, the stated size and then that of the image with its border: 320, 200,
// 384 and 272 give "320x200 no coincide con la imagen del borde elegido (384x272)".
inline constexpr T video_size_differs = "{}x{} no coincide con la imagen del borde elegido ({}x{})";
inline constexpr T extension_not_text = "cada extension es un texto";
// The trailing space separates the rejected value appended to it; the text has no placeholder for
// that value. joystick_table_unknown is built the same way.
inline constexpr T layout_unknown = "distribucion desconocida: ";
inline constexpr T joystick_table_unknown = "tabla desconocida: ";
inline constexpr T drive_b_invalid = "debe ser none, ss40, ds40, ss80 o ds80";
// Only the upper bound is a parameter; the lower bound of 1 is fixed in the text, which rules out
// a divider of zero.
inline constexpr T divider_range = "entre 1 y {}";
inline constexpr T port_a_range = "un byte (0 a 255)";
inline constexpr T stereo_invalid = "mono, abc o acb";

// Memory regions and ROM images.
inline constexpr T region_missing = "falta la region {}";
// The two literals join into one text, so the space ending the first keeps "variantes" and
// "separadas" apart. The bank count is its sole argument; <archivo> is shown literally.
inline constexpr T region_source_invalid =
    "debe ser bios:<archivo> con {} banco(s) (o una ROM cada varios bancos) separados por coma y variantes "
    "separadas por |";
inline constexpr T rom_not_divisible = "la ROM no se divide en partes iguales";
// Name, actual size, expected size. Swapping the two sizes would still compile and would report
// the wrong one as expected.
inline constexpr T rom_wrong_size = "{}: tiene {} bytes, se esperan {}";
inline constexpr T bios_missing = "BIOS faltante: {}";

}  // namespace plena::sdk::msg
