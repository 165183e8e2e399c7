// The one thesaurus of the process, shared by the thesaurus service and its
// meanings. Every instance is a holder: the shared thesaurus is made on first
// use and destroyed when the last holder goes. The languages with a usable
// database are probed once. All state is static and guarded by GetLumMutex().
#pragma once

#include <cstdint>

#include "host/interfaces/linguistic.h"
#include "host/runtime/mutex.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"
#include "host/tools/string.h"

namespace lingu::component {

class Thesaurus;

// The re-entrant mutex of the shared thesaurus, made on first use. Taken
// after the lingu mutex, never before it.
HqMutex& GetLumMutex();

class LinguWrapper {
 public:
  LinguWrapper();
  LinguWrapper(const LinguWrapper&);
  LinguWrapper& operator=(const LinguWrapper&) = delete;
  ~LinguWrapper();

  // The shared thesaurus, made on first use with the path setting of the
  // engine data files.
  static Thesaurus* GetThesaurus_Impl();

  // The thesaurus languages whose database opened, in table order; probed
  // on first use (again while none is usable).
  const Sequence<short>& GetSuppLang() const;
  // The index of the language in GetSuppLang(), or -1; does not probe.
  long GetSuppLangIndex(short language) const;
  unsigned char IsSuppLang(short language) const;
  const HqString& GetSuppLangIdentifier(short language) const;

  // One Meaning per entry that the thesaurus lists for the word. Where one
  // parse holds the meanings of all entries (the English databases), a
  // meaning's text is its own meaning text (part of speech and definition),
  // else the entry's headword. Each meaning also keeps its position.
  Sequence<XMeaningRef> GetMeanings(const String& word, short language);
  // The synonyms of a meaning, each with its label: of the meaning at
  // `index` when its text still matches there (entries may share a
  // headword), else of the first entry whose text is `meaning`.
  Sequence<HqString> GetSynonyms(const String& word, short language, const String& meaning,
                                 long index = -1);

  // The number of live holders and a row's probe status (0x5555 not probed,
  // 1 usable, 0 not); for tests.
  static long HolderCount();
  static uint16_t LanguageStatus(int row);
};

}  // namespace lingu::component
