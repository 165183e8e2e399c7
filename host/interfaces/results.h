// The host's interfaces of spelling and hyphenation answers.
#pragma once

#include <cstdint>

#include "host/runtime/interface.h"
#include "host/runtime/locale.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"

// Read-only: the answer can be passed around without a holder changing it through this interface.
class XSpellAlternatives : public XInterface {
 public:
  static Qid getQid() { return 0x140; }
  virtual HqString getWord() = 0;
  virtual Locale getLocale() = 0;
  virtual int16_t getFailureType() = 0;
  // Separate from the length of getAlternatives, so an implementation has to keep the two in
  // agreement.
  virtual int16_t getAlternativesCount() = 0;
  // Asked apart from getLocale, so the alternatives may belong to another locale than the word.
  virtual Locale getAlternativesLocale() = 0;
  virtual Sequence<HqString> getAlternatives() = 0;
};
using XSpellAlternativesRef = Ref<XSpellAlternatives>;

// Declared ahead of XHyphenatedWord, whose getAlternativeSpelling returns a reference to it.
class XAlternativeSpelling : public XInterface {
 public:
  static Qid getQid() { return 0x141; }
  virtual HqString getWord() = 0;
  virtual int16_t getChangedPos() = 0;
  virtual int16_t getChangedLength() = 0;
  virtual HqString getReplacement() = 0;
  virtual HqString getHyphenatedWord() = 0;
  virtual int16_t getHyphenPos() = 0;
};
using XAlternativeSpellingRef = Ref<XAlternativeSpelling>;

class XHyphenatedWord : public XInterface {
 public:
  static Qid getQid() { return 0x142; }
  virtual HqString getWord() = 0;
  virtual Locale getLocale() = 0;
  // Not interchangeable with getHyphenPos, although both are int16_t and the compiler accepts
  // either.
  virtual int16_t getHyphenationPos() = 0;
  virtual HqString getHyphenatedWord() = 0;
  virtual int16_t getHyphenPos() = 0;
  // The reference can be empty; test is() before using it.
  virtual XAlternativeSpellingRef getAlternativeSpelling() = 0;
};
using XHyphenatedWordRef = Ref<XHyphenatedWord>;

class XPossibleHyphens : public XInterface {
 public:
  static Qid getQid() { return 0x143; }
  virtual HqString getWord() = 0;
  virtual HqString getPossibleHyphens() = 0;
  // Positions are int16_t, so none beyond 32767 can be given.
  virtual Sequence<int16_t> getOrigHyphensPositions() = 0;
};
using XPossibleHyphensRef = Ref<XPossibleHyphens>;
