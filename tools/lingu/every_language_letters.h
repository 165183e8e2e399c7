// The letters of a word that lingu hands the services in its language's
// own set (Greek ISO 8859-7, Russian 8859-5, Czech 8859-2, each byte read
// as its Windows-1252 character): the dictionaries of every language hold
// Windows-1252 letters and are asked with these, so that an entry matches
// the same letters in every language and not the same byte.
#pragma once

#include <cstdint>

#include "host/tools/string.h"

namespace lingu::host {

// False when the language's words are sent in Windows-1252 (their text is
// their letters); else true with `letters` the word's letters, empty when
// one of them is not in Windows-1252.
bool every_language_letters(const HqString& word, int16_t language, HqString& letters);
// The other way: the services' text of a word's letters. False for a
// language sent in Windows-1252; else true with `text`, empty when a letter
// is not in the language's set.
bool services_text(const HqString& letters, int16_t language, HqString& text);

}  // namespace lingu::host
