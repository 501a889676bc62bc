/*
 * Holds the fixed Spanish texts for errors met while loading and driving a core. Being
 * compile-time string views, they serve directly as format strings, while code that needs a
 * std::string converts them explicitly. Placeholders are filled by position, so rewording a text
 * must keep their number and order.
 */
#pragma once
#include <string_view>

// Texts of the core host. Texts with "{}" are fmt format strings.
namespace plena::host_msg {

using T = std::string_view;

inline constexpr T null_entry = "puerta de entrada nula";
inline constexpr T entry_returned_null = "la puerta de entrada del core devolvio NULL";
// Takes four values: the core's version and table size, then the program's own version and size.
inline constexpr T version_mismatch = "version de contrato {} (tabla de {} bytes); el programa usa la {} ({} bytes)";
inline constexpr T null_slots = "la tabla del core tiene funciones nulas";
inline constexpr T info_incomplete = "info del core incompleta";
inline constexpr T null_machine_id = "id de maquina nulo en info del core";
// Ends in a colon and a space, with no placeholder, so the detail is joined on after it.
inline constexpr T repeated_core = "core repetido: ";
inline constexpr T machine_info_not_json = "machine_info: el core no devolvio JSON";
// The core comes first, then the machine.
inline constexpr T machine_not_in_core = "el core '{}' no implementa la maquina '{}'";

inline constexpr T type_text_nul = "type_text: el texto tiene un caracter nulo";
inline constexpr T basic_load_nul = "basic_load: el texto tiene un caracter nulo";
inline constexpr T typing_status_prefix = "typing_status: ";
inline constexpr T media_save_too_long = "media_save: el core informo mas bytes que la capacidad";
inline constexpr T media_blocks_not_list = "media_blocks: el core no devolvio una lista JSON";
inline constexpr T media_blocks_too_many = "media_blocks: demasiados bloques";
inline constexpr T media_blocks_not_object = "media_blocks: un bloque no es un objeto";
inline constexpr T memory_without_data = "el core dio una memoria sin datos";
inline constexpr T state_too_long = "el core informo mas bytes de estado que la capacidad";

inline constexpr T empty_frame = "el core entrego un cuadro vacio";
// `push_audio` passes the count received first and the declared one second.
inline constexpr T audio_channels = "el core entrego audio con {} canales y declaro {}";

}  // namespace plena::host_msg
