#pragma once
#include <string_view>

// The texts of the working copies, save memory, linked files and cheats. Texts with
// "{}" are fmt format strings.
namespace plena::messages {

using T = std::string_view;

inline constexpr T no_working_copy = "{}: no hay copia de trabajo para ese medio";
inline constexpr T opened_working_copy = "{}: se abre su copia de trabajo de {}";
inline constexpr T written_back = "{}: lo escrito quedo en {}";
inline constexpr T copy_held_elsewhere = "{}: su copia de trabajo {} esta en uso por otra ejecucion; esta usa {}";
inline constexpr T save_memory_size = "{}: tiene {} bytes y la memoria de guardado {}; no se usa";
// A save-memory file that cannot be used is moved aside, never written over.
inline constexpr T set_aside = "{}: se guarda aparte como {}";
inline constexpr T set_aside_failed = "{}: no se pudo apartar; la memoria de guardado no se escribe encima";
inline constexpr T lost_at_end = "{}: lo escrito no se pudo guardar y se pierde: {}";
inline constexpr T linked_file_refused = "archivo enlazado fuera de las carpetas permitidas: {}";
inline constexpr T invalid_name = "nombre de medio invalido: {}";

inline constexpr T cheat_outside_ram = "truco fuera de la memoria: direccion {:X}, la RAM tiene {} bytes (se ignora)";

inline constexpr T default_new_tape_name = "Cinta nueva";
inline constexpr T default_new_disk_name = "Disco nuevo";

}  // namespace plena::messages
