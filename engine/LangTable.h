#pragma once

#include <span>

/// One row of the translation table: a Malay source text and its English text. Either may hold
/// the placeholders "{1}", "{2}", "{3}" for values inserted into the text.
struct LangPair {
    const char16_t *malay;
    const char16_t *english;
};

/// The whole table in lookup order.
std::span<const LangPair> langPairs();
