#pragma once

#include <span>

/// One row of the translation table: a Malay source text and its English text. Either may hold
/// the placeholders "{1}", "{2}", "{3}" for values inserted into the text.
struct LangPair {
    const char16_t *malay;
    const char16_t *english;
};

/// The whole table.
std::span<const LangPair> langPairs();
/// Malay texts that say nothing of a count while English does ("Peranti ini rosak..." speaks of
/// one device or of several): each with its English for two or more. Its English for one is in
/// the table.
std::span<const LangPair> langPlurals();
