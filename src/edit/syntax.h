// The editor's syntax colours: a table of words, each with its colour and the number of
// characters it colours (-1: to the end of the line), ended by a row without a word.
#pragma once

#include "edit/keys.h"

#include <cstdint>

namespace kaxo::edit {

struct SyntaxRow {
    Colour colour;
    std::int32_t length;
    const char* word;
};

extern const SyntaxRow edi_syntax[];

} // namespace kaxo::edit
