/*
 * Gathers the helpers that the services share: conversion between locales and language numbers,
 * the search of user dictionaries, the lookup of data directories and a version record. A
 * dictionary search goes either to the component's own list or through EntryIfMatching for each
 * dictionary of another list. The letters function, set once for the process in an atomic pointer,
 * can change the word looked up there.
 */
#include "component/helpers.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "component/dic_list.h"
#include "component/lingu_mutex.h"
#include "host/framework/application.h"
#include "host/tools/dir_entry.h"
#include "host/tools/international.h"

uint16_t LocaleToLanguage(const Locale& locale) {
  if (locale.Language.empty()) return kLanguageNone;
  uint16_t language = ConvertIsoNamesToLanguage(HqStringToString(locale.Language),
                                                HqStringToString(locale.Country));
  // The converter's 0 for an unknown pair becomes kLanguageNone, as an empty language does above;
  // LanguageToLocale turns it back into 0.
  return language == 0 ? kLanguageNone : language;
}

Locale& LanguageToLocale(Locale& locale, uint16_t language) {
  String iso, country;
  ConvertLanguageToIsoNames(language == kLanguageNone ? 0 : language, iso, country);
  locale.Language = StringToHqString(iso);
  locale.Country = StringToHqString(country);
  return locale;
}

Locale CreateLocale(uint16_t language) {
  Locale locale;
  return LanguageToLocale(locale, language);
}

Sequence<Locale> LangSeqToLocaleSeq(const Sequence<int16_t>& languages) {
  Sequence<Locale> out;
  out.reserve(languages.size());
  for (int16_t l : languages) out.push_back(CreateLocale(static_cast<uint16_t>(l)));
  return out;
}

Sequence<int16_t> LocaleSeqToLangSeq(const Sequence<Locale>& locales) {
  Sequence<int16_t> out;
  out.reserve(locales.size());
  for (const Locale& l : locales) out.push_back(static_cast<int16_t>(LocaleToLanguage(l)));
  return out;
}

bool HasDigits(const String& word) {
  for (char c : word)
    if (c >= '0' && c <= '9') return true;
  return false;
}

// Null when the list is null or another implementation, which sends CheckDics through the
// interface calls.
DicList* OwnDicList(const XDictionaryListRef& list) { return dynamic_cast<DicList*>(list.get()); }

XDictionaryEntryRef CheckDics(const XDictionaryListRef& list, const HqString& word,
                              int16_t language, bool searchPositive) {
  return CheckDics(list, OwnDicList(list), word, language, searchPositive);
}

XDictionaryEntryRef CheckDics(const XDictionaryListRef& list, DicList* own, const HqString& word,
                              int16_t language, bool searchPositive) {
  HqGuard guard(GetLinguMutex());
  if (!list.is()) return nullptr;
  const DictionaryType wanted = searchPositive ? DictionaryType_POSITIVE : DictionaryType_NEGATIVE;
  // The component's own list answers without a copy of itself.
  if (own != nullptr) return own->findEntry(word, language, wanted);
  const Sequence<XDictionaryRef> dictionaries = list->getDictionaries();
  for (const XDictionaryRef& d : dictionaries) {
    // The first dictionary with a match wins, so the order of the list matters.
    XDictionaryEntryRef entry = EntryIfMatching(XDictionary1Ref(d), word, language, wanted);
    if (entry.is()) return entry;
  }
  return nullptr;
}

namespace {
std::atomic<EveryLanguageLetters> everyLanguageLetters{nullptr};
}  // namespace

void SetEveryLanguageLetters(EveryLanguageLetters letters) { everyLanguageLetters.store(letters); }

XDictionaryEntryRef EntryIfMatching(const XDictionary1Ref& dic, const HqString& word, int16_t language,
                                    DictionaryType wanted) {
  if (!dic.is() || !dic->isActive()) return nullptr;
  const uint16_t dicLanguage = static_cast<uint16_t>(dic->getLanguage());
  // A dictionary without a language serves every language.
  if (dicLanguage != static_cast<uint16_t>(language) && dicLanguage != kLanguageNone) return nullptr;
  // CheckDics asks for positive or negative, so on this path a mixed dictionary does not match.
  if (dic->getDictionaryType() != wanted) return nullptr;
  const EveryLanguageLetters letters = everyLanguageLetters.load(std::memory_order_relaxed);
  if (dicLanguage == kLanguageNone && letters != nullptr) {
    HqString text;
    // True means the function has decided: an empty text is no entry, any other text is looked up
    // in place of the word. On false the word itself is looked up below.
    if (letters(word, language, text)) return text.empty() ? nullptr : dic->getEntry(text);
  }
  return dic->getEntry(word);
}

String GetPathToKeyModule(const String& fileName, bool withDelimiter, int pathKey) {
  WmqIniManager* ini = WmqApplication::GetOrCreate()->GetIniManager();
  if (ini == nullptr) return String();
  String name = fileName;
  // SearchFile puts the path it found into name. A file not found gives an empty string, which
  // DM_Wrapper takes as not installed.
  if (!ini->SearchFile(name, pathKey)) return String();
  HqDirEntry entry(name, 0);
  entry.ToAbs();
  String directory = entry.GetPath().GetFull(0);
  if (withDelimiter && (directory.empty() || directory.back() != HqDirEntry::GetAccessDelimiter()))
    directory.push_back(HqDirEntry::GetAccessDelimiter());
  return directory;
}

// The record is allocated with new[], so the caller frees it with delete[]. Its parts lie at fixed
// offsets: time at 0, date at 20, a number at 40, a letter at 45 and a number at 46.
char* GetVersionInfo() {
  char* record = new char[kVersionRecordSize]();
  std::snprintf(record, 20, "%s", __TIME__);
  // __DATE__ pads a one-digit day with a blank: "Dec  7 2026".
  char month[4] = {0}, year[5] = {0};
  int day = 0;
  // Reading the day as a number drops the padding, so it is printed after a single blank.
  std::sscanf(__DATE__, "%3s %d %4s", month, &day, year);
  std::snprintf(record + 20, 20, "%s %d %s", month, day, year);
  // At most 4 digits and the NUL, bytes 40 to 44, so that the letter at 45 is not touched.
  std::snprintf(record + 40, 5, "%d", 17);
  record[45] = 't';
  std::snprintf(record + 46, 5, "%d", 0);
  return record;
}
