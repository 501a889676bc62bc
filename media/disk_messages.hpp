/*
 * Keeps error texts as compile-time constants, so the code that meets an error supplies just the
 * values. Placeholders are filled by position, and their order must match the arguments of the
 * fmt::format call that uses the text. The .dsk reader copies or formats a text into the message
 * of a FormatError.
 */
#pragma once
#include <string_view>

// The Spanish texts of the disk readers, writers and lookups. Texts with "{}" are fmt
// format strings.
namespace plena::media::msg {

using T = std::string_view;

// .dsk and extended .dsk; the lookup puts the content name before them.
inline constexpr T dsk_no_header = "falta la cabecera del disco";
inline constexpr T dsk_no_signature = "no es un .dsk (falta la firma)";
// Sides come first, then cylinders, both as the header gives them.
inline constexpr T dsk_bad_geometry = "geometria no valida: {} caras, {} cilindros";
// The .dsk reader numbers tracks by index from 0, cylinder x sides + head: cylinder 3, head 1 of a
// two-sided disk is track 7.
inline constexpr T dsk_track_missing_bytes = "pista {}: faltan bytes";
// The first and last missing track, both included; dsk_track_cut serves when they are the same.
inline constexpr T dsk_tracks_cut = "el archivo esta cortado: faltan las pistas {} a {}";
inline constexpr T dsk_track_cut = "el archivo esta cortado: falta la pista {}";
// The second value is how far the listed sector bytes run past the end of the file.
inline constexpr T dsk_sectors_cut = "pista {}: el archivo esta cortado, faltan {} bytes de sus sectores";
inline constexpr T dsk_no_track_info = "pista {}: falta Track-Info";
inline constexpr T dsk_sector_info_missing = "pista {}: faltan datos de sectores";
inline constexpr T dsk_track_out_of_order = "pista {}: cilindro y cara fuera de orden";
// The sector is its place in the track's list, from 0, not its id.
inline constexpr T dsk_standard_size = "pista {}, sector {}: tamano no valido en un .dsk normal";
// Counts raw cells, gaps and ID fields included, not bytes stored in the file.
inline constexpr T dsk_track_too_long = "pista demasiado larga ({} bytes)";
inline constexpr T dsk_write_geometry = "geometria no valida para un .dsk";
inline constexpr T dsk_too_many_sectors = "pista {}: demasiados sectores";
inline constexpr T dsk_block_too_long = "pista {}: demasiado larga para un .dsk";
inline constexpr T dsk_new_format = "formato de disco nuevo no valido";

// TR-DOS .trd and .scl.
inline constexpr T trd_no_system_sector = ".trd: falta el sector 9 de la pista 0";
inline constexpr T trd_not_trdos = ".trd: el sector 9 no es de TR-DOS";
inline constexpr T trd_cut = ".trd: el archivo esta cortado: los archivos del disco llegan al byte {} y tiene {}";
inline constexpr T trd_sector_missing =
    ".trd: a la pista {} de la cara {} le falta el sector {} de 256 bytes de TR-DOS";
inline constexpr T scl_no_signature = ".scl: falta la firma SINCLAIR";
inline constexpr T scl_file_count = ".scl: {} archivos (1 a 128)";
inline constexpr T scl_no_directory = ".scl: faltan entradas del directorio";
inline constexpr T scl_files_cut = ".scl: el archivo esta cortado: faltan {} bytes de sus archivos";
inline constexpr T scl_too_big = ".scl: los archivos no entran en un disco";
inline constexpr T scl_not_trdos = ".scl: el disco no tiene la especificacion de TR-DOS";
inline constexpr T scl_directory_sector = ".scl: falta un sector del directorio";
inline constexpr T scl_file_sector = ".scl: falta el sector {} de la pista {} de un archivo";

// Raw MSX .dsk.
inline constexpr T msx_not_sectors = ".dsk: {} bytes no son sectores enteros de 512";
inline constexpr T msx_sides = ".dsk: {} caras (el MSX usa una o dos)";
inline constexpr T msx_sectors_per_track = ".dsk: {} sectores por pista no entran en una pista";
inline constexpr T msx_cylinders = ".dsk: {} cilindros (como mucho {})";
inline constexpr T msx_no_track0 = ".dsk: la pista 0 no tiene sectores de 512 bytes";
inline constexpr T msx_sector_missing = ".dsk: a la pista {} de la cara {} le falta el sector {} de 512 bytes";

}  // namespace plena::media::msg
