// Russian lexicon entries without ё: a word written with one ё is stored
// with е in its place and the ё's distance from the word's end in its
// attribute record (byte 4, bits 1-6), so that the base spelling (without ё)
// finds it and the spelling with ё can tell where the ё belongs. A word the
// list also holds written with е is then the same entry.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/lingu-build/lexicon_entries.h"

namespace lingu::build {

struct YoFolding {
  std::size_t folded = 0;   // entries stored with е and the ё's place
  std::size_t merged = 0;   // words written with е that a folded entry stands for
};

// Folds the entries in place (engine codes: ё 0xA1, Ё 0x81, е 0xE5, Е 0xC5).
// Words with more than one ё, and those whose е form another entry shares
// (загрёб and Загреб, восьмиведёрная and восьмивёдерная), stay as listed.
// The caller puts the entries in lexicon order again.
YoFolding fold_russian_yo(std::vector<LexiconEntry>& entries);

}  // namespace lingu::build
