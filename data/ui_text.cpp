#include "data/ui_text.hpp"

namespace plena {

namespace {

constexpr UiTextRow rows[] = {
    {"&Archivo", "&File", "&Datei", "&Fichier", "&File", "&Arquivo"},
};

}  // namespace

std::span<const UiTextRow> ui_text_rows() noexcept { return rows; }

}  // namespace plena
