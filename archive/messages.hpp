/*
 * Holds the Spanish wording as compile-time string views, kept apart from the code that decides
 * when to use it. Some texts are complete and go straight into an error; others are fmt patterns
 * whose placeholders are filled by position. The archive code formats patterns through
 * fmt::runtime, so a changed placeholder count, order or type is not caught by the compiler there.
 * The texts about missing ROMs are fragments joined end to end, so their leading spaces and
 * punctuation matter.
 */
#pragma once
#include <string_view>

// Every text the archive readers, the BIOS index and the ROM resolution show or log.
namespace plena::archive::msg {

// open_archive gives this text for a path whose extension is neither zip nor 7z, before it reads
// the file.
inline constexpr std::string_view not_a_container = "no es un contenedor .zip ni .7z";
inline constexpr std::string_view no_such_member = "miembro inexistente";
inline constexpr std::string_view is_folder = "es una carpeta";
inline constexpr std::string_view member_too_large = "miembro demasiado grande";
inline constexpr std::string_view too_many_members = "demasiados miembros";

inline constexpr std::string_view zip_too_short = "no es un .zip (demasiado corto)";
inline constexpr std::string_view zip_no_directory = "no es un .zip (sin directorio central)";
inline constexpr std::string_view zip64 = "zip64 no soportado";
inline constexpr std::string_view zip_multi_disk = "zip de varios discos";
inline constexpr std::string_view zip_directory_outside = "directorio central fuera del archivo";
inline constexpr std::string_view zip_entry_broken = "entrada del directorio rota";
inline constexpr std::string_view zip_entry_truncated = "entrada del directorio truncada";
inline constexpr std::string_view zip_encrypted = "cifrado";
inline constexpr std::string_view zip_local_broken = "cabecera local rota";
inline constexpr std::string_view zip_local_truncated = "cabecera local truncada";
// The 7z reader uses this text too, for SZ_ERROR_INPUT_EOF, and likewise crc_mismatch for
// SZ_ERROR_CRC, so neither should mention a format.
inline constexpr std::string_view data_truncated = "datos truncados";
inline constexpr std::string_view zip_stored_sizes = "tamanos distintos en un miembro guardado";
inline constexpr std::string_view zip_method = "metodo de compresion {}";
inline constexpr std::string_view crc_mismatch = "CRC32 no coincide";
inline constexpr std::string_view zlib_init = "zlib no inicio";
inline constexpr std::string_view deflate_invalid = "datos deflate invalidos";

inline constexpr std::string_view sz_memory = "supera el limite de memoria";
// The SDK reports one code for both cases, hence the hedge in the wording.
inline constexpr std::string_view sz_unsupported = "metodo no soportado (o cifrado)";
inline constexpr std::string_view sz_not_7z = "no es un .7z";
// Also the fallback for any SDK result that describe does not list.
inline constexpr std::string_view sz_structure = "estructura invalida";
inline constexpr std::string_view sz_member_size = "tamano de miembro invalido";
inline constexpr std::string_view sz_size_mismatch = "tamano inconsistente";

}  // namespace plena::archive::msg

namespace plena::archive::msg {

// The file routines' own texts, for paths they cannot name because they are not Unicode.
inline constexpr std::string_view file_unreadable = "no se pudo leer";
inline constexpr std::string_view file_unwritable = "no se pudo escribir";

inline constexpr std::string_view bios_too_many_files = "bios: mas de {} archivos; se indexan solo los primeros";
inline constexpr std::string_view bios_walk_failed = "bios: no se pudo recorrer {} entero: {}";
inline constexpr std::string_view bios_ignored = "bios: se ignora {}";
inline constexpr std::string_view bios_ignored_large = "bios: se ignora {} (demasiado grande)";
inline constexpr std::string_view bios_scan_summary = "bios: {} archivos ({} sin cambios), {} entradas";

inline constexpr std::string_view bios_cache_discarded = "bios: se descarta el indice guardado ({}); se arma de nuevo";
inline constexpr std::string_view bios_indexing = "bios: indexando {} (la primera vez puede tardar)";
inline constexpr std::string_view bios_cache_stale =
    "bios: el indice guardado no coincidia con los archivos; se rehizo leyendolos";
inline constexpr std::string_view bios_cache_not_saved = "bios: no se pudo guardar el indice: {}";
inline constexpr std::string_view cache_other_version = "indice de otra version (se espera la {})";
inline constexpr std::string_view cache_not_json = "el archivo no es JSON valido (danado o cortado)";
inline constexpr std::string_view cache_not_object = "el archivo no tiene un objeto JSON";
inline constexpr std::string_view cache_no_files = "falta la lista files";
inline constexpr std::string_view cache_incomplete = "archivo del indice incompleto";
inline constexpr std::string_view cache_bad_size = "tamano invalido";
inline constexpr std::string_view cache_bad_member = "miembro invalido";
inline constexpr std::string_view cache_bad_entry = "entrada invalida";
inline constexpr std::string_view cache_entry_range = "entrada fuera de rango";

inline constexpr std::string_view bios_variant_chosen = "bios: {} con la variante {}";
// Ends at the colon without a space, because each item that follows brings its own leading space.
inline constexpr std::string_view bios_missing_head = "BIOS faltante para {}:";
// With name ic12.rom, CRC 0xbeef and size 8192 this gives " ic12.rom (CRC32 0000beef, 8192
// bytes);". The closing semicolon separates items, and missing_message strips the last one.
inline constexpr std::string_view bios_missing_item = " {} (CRC32 {:08x}, {} bytes);";
// The file is there under the entry's name, holding something else.
inline constexpr std::string_view bios_other_crc_item = " {}: {};";
// Takes the place relative to the bios folder, then the CRC found, then the CRC expected. It has
// no final punctuation because bios_other_crc_item wraps it and adds the semicolon.
inline constexpr std::string_view bios_other_crc = "bios/{} está, pero su CRC es {:08x} y se espera {:08x}";
// Starts with the full stop that replaces the semicolon stripped from the last item.
inline constexpr std::string_view bios_missing_advice =
    ". Copie la ROM en la carpeta bios/ (cualquier nombre, suelta o en .zip/.7z).";
inline constexpr std::string_view bios_missing_variants = " Sirve cualquiera de las variantes completa ({}).";
// Takes the candidate's label, the entry's name and the reason, which is either a read error or
// bios_changed.
inline constexpr std::string_view bios_rejected = "bios: {} no sirve para {}: {}";
// The CRC is the accepted value that matched, which may be an alternate, whereas
// bios_optional_missing shows the entry's main one.
inline constexpr std::string_view bios_found = "bios: {} ({:08x}) desde {}";
inline constexpr std::string_view bios_optional_missing = "bios: falta {} (CRC32 {:08x}), opcional para {}";
inline constexpr std::string_view bios_member_gone = "{}: falta {}";
inline constexpr std::string_view bios_changed = "el archivo cambio desde el indice";

}  // namespace plena::archive::msg
