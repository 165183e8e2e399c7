// The component layer's toolbox: the conversion between Locales and
// language numbers, the digit test of the spell options, the search of a
// dictionary list for one word, the directory of a file on a path setting
// and the version stamp.
#pragma once

#include <cstdint>

#include "host/interfaces/dictionary.h"
#include "host/runtime/locale.h"
#include "host/runtime/sequence.h"
#include "host/tools/string.h"

// 255: no language, or in a dictionary every language.
constexpr int16_t kLanguageNone = 255;

// A Locale without a language, or with a pair the host does not know, gives
// 255. The variant is never looked at.
uint16_t LocaleToLanguage(const Locale& locale);
// Sets language and country; 255 is converted as 0 (empty texts). The
// variant stays as it was.
Locale& LanguageToLocale(Locale& locale, uint16_t language);
Locale CreateLocale(uint16_t language);
Sequence<Locale> LangSeqToLocaleSeq(const Sequence<int16_t>& languages);
Sequence<int16_t> LocaleSeqToLangSeq(const Sequence<Locale>& locales);

bool HasDigits(const String& word);

// The first entry for the word in an active dictionary of the list, in list
// order, whose language is the given one or 255 and whose type is positive
// (searchPositive) or negative; mixed dictionaries are never searched. Null
// when none holds it or the list is null.
XDictionaryEntryRef CheckDics(const XDictionaryListRef& list, const HqString& word,
                              int16_t language, bool searchPositive);
// The same, with `own` the list itself when it is the component's own
// (OwnDicList), so that a caller asking at every word finds it out once.
class DicList;
XDictionaryEntryRef CheckDics(const XDictionaryListRef& list, DicList* own, const HqString& word,
                              int16_t language, bool searchPositive);
// The entry of `dic` for the word when the dictionary is active, of the
// wanted type and of the language (or of none); else null.
XDictionaryEntryRef EntryIfMatching(const XDictionary1Ref& dic, const HqString& word, int16_t language,
                                    DictionaryType wanted);
// The component's own dictionary list behind `list`, or null.
DicList* OwnDicList(const XDictionaryListRef& list);

// How a dictionary of every language is asked for a word of a language. A
// host may hand the services the words of a language whose letters
// Windows-1252 lacks as the bytes of that language's own set, each read as
// its Windows-1252 character; a dictionary of every language holds
// Windows-1252 letters, so it is asked with the word's letters instead. The
// function answers false when the word's text is its letters already, else
// true with the letters written, or an empty text when the word has a letter
// no dictionary of every language can hold. Without one (the default) every
// dictionary is asked with the word as it is.
using EveryLanguageLetters = bool (*)(const HqString& word, int16_t language, HqString& letters);
void SetEveryLanguageLetters(EveryLanguageLetters letters);

// The absolute directory of a file found on a path setting, with a '/' at
// the end when asked; empty when the file is not there.
String GetPathToKeyModule(const String& fileName, bool withDelimiter, int pathKey);

// The version record: build time (20 bytes), build date (20), build number
// (5), the kind byte 't', minor build number (5).
constexpr int kVersionRecordSize = 51;
extern "C" __attribute__((visibility("default"))) char* GetVersionInfo();
