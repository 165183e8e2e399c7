// The answers of the spell checker and the hyphenator: why a word is wrong
// and what to write instead, where it is broken, how it is spelled at a
// break, and every place it may be broken. Each stores plain values and
// answers copies of them.
#pragma once

#include "component/frame.h"
#include "host/interfaces/results.h"

class SpellAlternatives : public XSpellAlternatives, public HqWeakObject {
 public:
  // Empty word, no alternatives, failure type 2, languages 255.
  SpellAlternatives();
  // The alternatives hold the one text when it is not empty.
  SpellAlternatives(const HqString& word, int16_t wordLanguage, int16_t failureType,
                    const HqString& alternative, int16_t alternativesLanguage);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getWord() override;
  Locale getLocale() override;
  int16_t getFailureType() override;
  int16_t getAlternativesCount() override;
  Locale getAlternativesLocale() override;
  Sequence<HqString> getAlternatives() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  void setWordLanguage(const HqString& word, int16_t language);
  void setFailureType(int16_t failureType);
  void setAlternatives(const Sequence<HqString>& alternatives, int16_t language);

 private:
  HqString word_;
  Sequence<HqString> alternatives_;
  int16_t failureType_ = 2;
  int16_t wordLanguage_ = 255;
  int16_t alternativesLanguage_ = 255;
};

class AlternativeSpelling : public XAlternativeSpelling, public HqWeakObject {
 public:
  AlternativeSpelling(const HqString& word, int16_t changedPos, int16_t changedLength,
                      const HqString& replacement, const HqString& hyphenatedWord,
                      int16_t hyphenPos);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getWord() override;
  int16_t getChangedPos() override;
  int16_t getChangedLength() override;
  HqString getReplacement() override;
  HqString getHyphenatedWord() override;
  int16_t getHyphenPos() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 private:
  HqString word_, hyphenatedWord_, replacement_;
  int16_t changedPos_, changedLength_, hyphenPos_;
};

class HyphenatedWord : public XHyphenatedWord, public HqWeakObject {
 public:
  HyphenatedWord(const HqString& word, int16_t language, int16_t hyphenationPos,
                 const HqString& hyphenatedWord, int16_t hyphenPos,
                 XAlternativeSpellingRef alternativeSpelling);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getWord() override;
  Locale getLocale() override;
  int16_t getHyphenationPos() override;
  HqString getHyphenatedWord() override;
  int16_t getHyphenPos() override;
  XAlternativeSpellingRef getAlternativeSpelling() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 private:
  HqString word_, hyphenatedWord_;
  XAlternativeSpellingRef alternativeSpelling_;
  int16_t hyphenPos_, hyphenationPos_, language_;
};

class PossibleHyphens : public XPossibleHyphens, public HqWeakObject {
 public:
  PossibleHyphens(const HqString& word, const HqString& possibleHyphens,
                  const Sequence<int16_t>& positions);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getWord() override;
  HqString getPossibleHyphens() override;
  Sequence<int16_t> getOrigHyphensPositions() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

 private:
  HqString word_, possibleHyphens_;
  Sequence<int16_t> positions_;
};
