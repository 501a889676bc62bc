/*
 * Holds the Spanish texts with which an input script is refused. The reader uses them as they are
 * or fills their braces through fmt::runtime, so the compiler does not check placeholders against
 * arguments: a change to either side needs the other looked at. Messages about one input get
 * "inputs[N]: " in front from input_script_error, while the first four, about the whole document,
 * go out alone.
 */
#pragma once
#include <string_view>

namespace plena::cli::input_script_text {

inline constexpr std::string_view not_an_object = "no es un objeto JSON";
inline constexpr std::string_view schema_version = "schema_version tiene que ser {}";
inline constexpr std::string_view options_not_object = "options tiene que ser un objeto";
// Told both when inputs is absent and when it is no list.
inline constexpr std::string_view inputs_missing = "falta inputs (lista de entradas)";
// Names no member because the prefix does: "inputs[2]: tiene que ser un objeto".
inline constexpr std::string_view input_not_object = "tiene que ser un objeto";
inline constexpr std::string_view frame_missing = "falta frame (numero de cuadro, desde 0)";
inline constexpr std::string_view frame_not_number = "frame tiene que ser un numero de cuadro, desde 0";
inline constexpr std::string_view frame_not_whole = "frame tiene que ser un numero entero (numero de cuadro, desde 0)";
// Also told for a negative number. The limit is written out here and passed separately by the
// reader, so both must change together.
inline constexpr std::string_view frame_out_of_range = "frame fuera de rango: va de 0 a 18446744073709551615";
inline constexpr std::string_view port_missing = "falta port (numero de puerto, desde 0)";
inline constexpr std::string_view port_not_number = "port tiene que ser un numero de puerto, desde 0";
inline constexpr std::string_view port_not_whole = "port tiene que ser un numero entero (numero de puerto, desde 0)";
inline constexpr std::string_view port_out_of_range = "port fuera de rango: va de 0 a 4294967295";
// An input the run never reaches: the last one applied goes before the last frame.
inline constexpr std::string_view frame_after_run =
    "frame {} queda despues del final de la corrida: con -frames {} la ultima entrada va en el frame {}";
// There is no text for missing buttons, since an input may leave them out.
inline constexpr std::string_view buttons_not_number = "buttons tiene que ser un numero sin signo";
inline constexpr std::string_view buttons_not_whole = "buttons tiene que ser un numero entero (un bit por boton)";
inline constexpr std::string_view buttons_out_of_range = "buttons fuera de rango: va de 0 a 4294967295";
// Covers a value that is no list as well as one with too many entries; the braces take the
// reader's limit of 4.
inline constexpr std::string_view axes_invalid = "axes tiene que ser una lista de hasta {} numeros";
inline constexpr std::string_view axis_range = "cada eje va de -32768 a 32767";
// Told for 1.5 and also for a value that is no number, while 40000 gets the range text.
inline constexpr std::string_view axis_not_whole = "cada eje tiene que ser un numero entero, de -32768 a 32767";
inline constexpr std::string_view keys_invalid = "keys tiene que ser una lista de nombres de teclas";
// Without a keyboard layout every key name ends here.
inline constexpr std::string_view key_unknown = "tecla desconocida: {}";

// An input for a port that does not take it: the machine would drop it without a word.
inline constexpr std::string_view no_such_port = "la maquina no tiene el puerto {} ({})";
inline constexpr std::string_view keyboard_port_takes_keys =
    "el puerto 0 es el teclado: toma keys, no buttons ni axes (los joysticks van desde el puerto 1)";
inline constexpr std::string_view joystick_port_takes_buttons =
    "el puerto {} es un joystick: toma buttons y axes, no keys (las teclas van en el puerto 0)";
// The numbered braces let one argument fill both places, the port and the option's name.
inline constexpr std::string_view port_without_device =
    "el puerto {0} no tiene nada conectado (\"none\"): buttons y axes no llegarian a la maquina (se conecta un "
    "dispositivo con la opcion joystick{0} en options)";
// From here on, the texts fill the second braces of no_such_port. With two joysticks, a keyboard
// machine reads "del 1 al 2" and one without reads "del 0 al 1".
inline constexpr std::string_view ports_keyboard_only = "solo tiene el 0, el teclado";
inline constexpr std::string_view ports_keyboard_and_one = "el 0 es el teclado y el 1, el joystick";
inline constexpr std::string_view ports_keyboard_and_many = "el 0 es el teclado y del 1 al {}, los joysticks";
inline constexpr std::string_view ports_joystick_only = "solo tiene el 0, el joystick";
inline constexpr std::string_view ports_joysticks_only = "del 0 al {}, los joysticks";
inline constexpr std::string_view ports_none = "no tiene puertos de entrada";

}  // namespace plena::cli::input_script_text
