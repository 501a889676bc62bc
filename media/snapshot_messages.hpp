/*
 * Holds the Spanish error texts for Spectrum, Jupiter Ace and CPC snapshots, apart from the code
 * that reports them. Texts with braces are fmt format strings whose arguments are filled in from
 * left to right, so a change to their number, order or type has to be matched where the text is
 * used. The others are complete as they stand. Being inline constants, they can be included from
 * several sources without clashing.
 */
#pragma once
#include <string_view>

namespace plena::media::msg {

// Spectrum snapshots.
inline constexpr std::string_view sna_truncated = ".sna truncado: {} bytes, se esperan {}";
// The format needs an integer and pads it to four hexadecimal digits, so an SP of 0x12 shows as
// 0x0012.
inline constexpr std::string_view sna_bad_sp = ".sna: SP invalido (0x{:04x}), no se puede recuperar el PC";
// Used for 49180 to 49182 bytes, more than a 48K file but too short for the 128K fields.
inline constexpr std::string_view sna_unknown_length = ".sna de largo desconocido: {} bytes";
// Takes the length found, the length expected and the paged bank, in that order. All three are
// integers, so swapping them would still compile and only the text would be wrong.
inline constexpr std::string_view sna_128_length = ".sna de 128K: {} bytes, se esperan {} con el banco {} paginado";
inline constexpr std::string_view z80_no_header = ".z80 truncado: falta la cabecera";
inline constexpr std::string_view z80_v1_truncated = ".z80 v1 truncado";
inline constexpr std::string_view z80_no_extended_header = ".z80 truncado: falta la cabecera extendida";
inline constexpr std::string_view z80_unknown_extended_header = ".z80: cabecera extendida de {} bytes desconocida";
inline constexpr std::string_view z80_extended_header_truncated = ".z80 truncado: cabecera extendida";
// Takes the format version and then the machine type. The machines listed are the eight of
// SpectrumModel, so a new model has to be added here and in the .szx text as well.
inline constexpr std::string_view z80_other_machine =
    ".z80 v{} de otra maquina (tipo {}): solo 16K, 48K, 128K, +2, +2A, +3, Pentagon y Scorpion";
inline constexpr std::string_view z80_page_header_truncated = ".z80 truncado: cabecera de pagina";
inline constexpr std::string_view z80_page_truncated = ".z80 truncado: pagina {}";
inline constexpr std::string_view z80_page_repeated = ".z80: pagina {} repetida";
// This text and the next two separate the ways unpacking can fail: a repeat sequence cut short,
// too much output and too little.
inline constexpr std::string_view z80_run_cut = ".z80: repeticion cortada";
inline constexpr std::string_view z80_expands_too_much = ".z80: los datos descomprimen de mas";
inline constexpr std::string_view z80_expands_too_little = ".z80: los datos descomprimen de menos";
// The placeholder stands where the other texts have their extension, so the caller has to supply
// the format's name.
inline constexpr std::string_view pages_missing = "{}: faltan paginas de RAM";
inline constexpr std::string_view szx_no_header = ".szx truncado: falta la cabecera";
inline constexpr std::string_view szx_no_magic = ".szx: no empieza con ZXST";
inline constexpr std::string_view szx_other_machine =
    ".szx de otra maquina (codigo {}): solo 16K, 48K, 128K, +2, +2A, +3, Pentagon y Scorpion";
inline constexpr std::string_view szx_chunk_header_truncated = ".szx truncado: cabecera de bloque";
inline constexpr std::string_view szx_chunk_truncated = ".szx truncado: bloque cortado";
inline constexpr std::string_view szx_z80r_short = ".szx: bloque Z80R corto";
inline constexpr std::string_view szx_spcr_short = ".szx: bloque SPCR corto";
inline constexpr std::string_view szx_ay_length = ".szx: bloque AY de otro largo";
inline constexpr std::string_view szx_ramp_short = ".szx: bloque RAMP corto";
inline constexpr std::string_view szx_page_out_of_range = ".szx: pagina {} fuera de rango";
inline constexpr std::string_view szx_page_repeated = ".szx: pagina {} repetida";
inline constexpr std::string_view szx_page_not_inflated = ".szx: la pagina {} no descomprime";
// The page number comes first and the byte count second; both are numbers, so a swap would go
// unnoticed.
inline constexpr std::string_view szx_page_size = ".szx: pagina {} de {} bytes";
inline constexpr std::string_view szx_plus3_short = ".szx: bloque +3 corto";
inline constexpr std::string_view szx_dsk_short = ".szx: bloque DSK corto";
inline constexpr std::string_view szx_bad_drive = ".szx: unidad de disco {}";
inline constexpr std::string_view szx_drive_repeated = ".szx: unidad de disco {} repetida";
inline constexpr std::string_view szx_disk_too_big = ".szx: disco incluido demasiado grande";
inline constexpr std::string_view szx_disk_not_inflated = ".szx: el disco incluido no descomprime";
inline constexpr std::string_view szx_b128_short = ".szx: bloque B128 corto";
inline constexpr std::string_view szx_no_z80r = ".szx: falta el bloque Z80R";
// The placeholder reads as the name of the machine, not as a number.
inline constexpr std::string_view szx_beta_paged = ".szx de {} con la interfaz Beta y TR-DOS paginada";

// Jupiter Ace snapshots.
inline constexpr std::string_view ace_past_memory = ".ace: la memoria pasa de 0x7FFF";
inline constexpr std::string_view ace_no_end = ".ace: falta el marcador de fin (ED 00)";
inline constexpr std::string_view ace_bad_im = ".ace: modo de interrupcion {} invalido";

// CPC snapshots.
inline constexpr std::string_view cpc_not_sna = "no es un snapshot .sna del CPC";
// The texts from here on name no extension, unlike those for the Spectrum, which uses .sna as
// well.
inline constexpr std::string_view cpc_memory_not_64k = "largo de la memoria que no es multiplo de 64 KB";
inline constexpr std::string_view cpc_too_much_memory = "snapshot con demasiada memoria";
inline constexpr std::string_view cpc_memory_cut = "snapshot cortado: falta memoria";
inline constexpr std::string_view cpc_chunk_cut = "snapshot cortado: bloque incompleto";
inline constexpr std::string_view cpc_no_memory = "snapshot sin memoria";
// This text and the next two tell apart a compressed block that ends early, one that grows past 64
// KB and one that does not come to 64 KB.
inline constexpr std::string_view cpc_mem_cut = "bloque de memoria comprimido cortado";
inline constexpr std::string_view cpc_mem_too_big = "bloque de memoria comprimido de mas de 64 KB";
inline constexpr std::string_view cpc_mem_not_64k = "bloque de memoria comprimido que no da 64 KB";

}  // namespace plena::media::msg
