#pragma once
#include <string_view>

// The texts the emulation session reports and logs, in one place.
namespace plena::session_msg {

using T = std::string_view;

inline constexpr T report_log = "emulacion: {} ({})";
// What could not be written or read is no fault of the program: no kind is named.
inline constexpr T output_lost_log = "emulacion: {}";
// A configuration layer naming a machine the catalogue lacks (an older build's, a hand
// edit): the layer's word and the id.
inline constexpr T config_machine_unknown = "config {}: la maquina {} no esta en el catalogo, se ignora";
inline constexpr T no_core_or_machine = "sesion sin core o sin maquina";
inline constexpr T thread_exception = "excepcion en el hilo de emulacion: {}";
inline constexpr T thread_exception_unknown = "excepcion desconocida en el hilo de emulacion";
inline constexpr T rewind_save_failed = "no se puede rebobinar: {}";
inline constexpr T rewind_compress_failed = "no se puede rebobinar: no se pudo comprimir el estado";
inline constexpr T rewind_point_damaged = "no se pudo rebobinar: el punto guardado esta dañado";
inline constexpr T state_of_other_machine = "el estado es de la maquina '{}', no de '{}'";
inline constexpr T new_medium_no_unit = "medio nuevo: la unidad {} no existe";
inline constexpr T saved_as = "{}: guardado como {}";
inline constexpr T option_chosen_at_start =
    "opcion {}: la maquina la elige al arrancar, no durante la corrida (se fija en config/<maquina>/system.json o en la "
    "ventana Hardware)";
inline constexpr T start_program_failed = "programa BASIC del arranque: no se cargo: {}";
inline constexpr T start_program_failed_line = "programa BASIC del arranque: no se cargo: {} (linea {})";
inline constexpr T start_program_failed_basic_line =
    "programa BASIC del arranque: no se cargo: {} (linea {} del BASIC, linea {} del archivo)";
inline constexpr T start_program_cut =
    "programa BASIC del arranque: la corrida termino antes de que estuviera cargado (hacen falta mas cuadros)";
inline constexpr T start_text_cut =
    "texto del arranque: la corrida termino antes de tipearlo entero (hacen falta mas cuadros)";
// The run ended with keys of the start-up text waiting, and the machine told why.
inline constexpr T start_text_failed = "texto del arranque: no se tipeo entero: {}";
inline constexpr T start_text_failed_line = "texto del arranque: no se tipeo entero: {} (linea {} del texto)";
// Keys of the start-up text a program reading the keyboard never read: each was let go after
// a person's longest press and the text went on.
inline constexpr T start_text_key_unread = "texto del arranque: 1 tecla tipeada que nada leyo";
inline constexpr T start_text_keys_unread = "texto del arranque: {} teclas tipeadas que nada leyo";
inline constexpr T reason_not_at_prompt = "la maquina no llego al prompt del BASIC";
inline constexpr T reason_memory = "no entra en la memoria";
inline constexpr T reason_no_response = "la maquina dejo de tomar teclas";
inline constexpr T reason_character = "tiene un caracter que la maquina no puede tipear";
inline constexpr T reason_line_number = "pasa del numero de linea mas alto";
inline constexpr T reason_line_number_zero = "no llega al numero de linea mas bajo";
inline constexpr T reason_syntax = "la maquina rechazo una linea";
inline constexpr T reason_escape = "tiene una secuencia de escape que no vale";
inline constexpr T reason_number = "tiene un numero que la maquina no puede guardar";
inline constexpr T reason_line_too_long = "tiene una linea demasiado larga";
inline constexpr T reason_other = "vea el estado del tipeo";

}  // namespace plena::session_msg
