/*
 * Holds the objects in which answers about spelling and hyphenation are handed to callers. Their
 * constructors store what they are given, and the getters return it under the linguistic lock
 * without working anything out except the locale. SpellAlternatives alone can also be filled or
 * changed after it is made; the other three stay as constructed. All four follow one pattern for
 * answering interface queries and describing their class.
 */
#include "component/results.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"

namespace {
// One description for each class, shared by all its objects and passed to GetStaticIdlClass.
ClassDescription spellAlternativesClass, alternativeSpellingClass, hyphenatedWordClass,
    possibleHyphensClass;
}

// SpellAlternatives

SpellAlternatives::SpellAlternatives() = default;

SpellAlternatives::SpellAlternatives(const HqString& word, int16_t wordLanguage, int16_t failureType,
                                     const HqString& alternative, int16_t alternativesLanguage)
    : word_(word),
      failureType_(failureType),
      wordLanguage_(wordLanguage),
      alternativesLanguage_(alternativesLanguage) {
  // An empty alternative means there is none, so the count is then 0 and the list doesn't hold a
  // blank entry.
  if (!alternative.empty()) alternatives_.push_back(alternative);
}

bool SpellAlternatives::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  // Clears the caller's reference before the id is tested; an id other than the object's own
  // interface is passed to HqWeakObject. The other three classes do the same.
  out.clear();
  if (id == XSpellAlternatives::getQid()) return AnswerPart<XSpellAlternatives>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString SpellAlternatives::getWord() {
  HqGuard guard(GetLinguMutex());
  return word_;
}

Locale SpellAlternatives::getLocale() {
  HqGuard guard(GetLinguMutex());
  // The language is kept signed, so it is cast back to its unsigned id before the locale is made:
  // -32767 stands for 0x8001.
  return CreateLocale(static_cast<uint16_t>(wordLanguage_));
}

int16_t SpellAlternatives::getFailureType() {
  HqGuard guard(GetLinguMutex());
  return failureType_;
}

int16_t SpellAlternatives::getAlternativesCount() {
  HqGuard guard(GetLinguMutex());
  // The interface counts in 16 bits, so the result is exact up to 32767 alternatives.
  return static_cast<int16_t>(alternatives_.size());
}

// The alternatives have a language of their own, which may differ from that of the word.
Locale SpellAlternatives::getAlternativesLocale() {
  HqGuard guard(GetLinguMutex());
  return CreateLocale(static_cast<uint16_t>(alternativesLanguage_));
}

Sequence<HqString> SpellAlternatives::getAlternatives() {
  HqGuard guard(GetLinguMutex());
  return alternatives_;
}

// Word and language change under one hold of the lock. The failure type and the alternatives keep
// their old values, so using the object for another word means calling the other setters as well.
void SpellAlternatives::setWordLanguage(const HqString& word, int16_t language) {
  HqGuard guard(GetLinguMutex());
  word_ = word;
  wordLanguage_ = language;
}

void SpellAlternatives::setFailureType(int16_t failureType) {
  HqGuard guard(GetLinguMutex());
  failureType_ = failureType;
}

// Replaces the whole list and its language. Unlike the constructor, it doesn't leave out empty
// entries.
void SpellAlternatives::setAlternatives(const Sequence<HqString>& alternatives, int16_t language) {
  HqGuard guard(GetLinguMutex());
  alternatives_ = alternatives;
  alternativesLanguage_ = language;
}

Sequence<XTypeClassRef> SpellAlternatives::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

// Takes no lock itself; getIdlClasses calls it with the lock held. The other classes here do the
// same.
XTypeClassRef SpellAlternatives::getStaticIdlClass() {
  return GetStaticIdlClass(spellAlternativesClass, "quelmar.lingu.SpellAlternatives",
                           {ReflectionOf<XSpellAlternatives>("XSpellAlternatives")});
}

// AlternativeSpelling

AlternativeSpelling::AlternativeSpelling(const HqString& word, int16_t changedPos,
                                         int16_t changedLength, const HqString& replacement,
                                         const HqString& hyphenatedWord, int16_t hyphenPos)
    : word_(word),
      hyphenatedWord_(hyphenatedWord),
      replacement_(replacement),
      changedPos_(changedPos),
      changedLength_(changedLength),
      hyphenPos_(hyphenPos) {}

// With no setters in this class, the lock in the getters below guards values that don't change
// after construction.
bool AlternativeSpelling::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XAlternativeSpelling::getQid()) return AnswerPart<XAlternativeSpelling>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString AlternativeSpelling::getWord() {
  HqGuard guard(GetLinguMutex());
  return word_;
}
// Position and length are returned as the maker passed them; nothing here checks them against the
// length of the word.
int16_t AlternativeSpelling::getChangedPos() {
  HqGuard guard(GetLinguMutex());
  return changedPos_;
}
int16_t AlternativeSpelling::getChangedLength() {
  HqGuard guard(GetLinguMutex());
  return changedLength_;
}
HqString AlternativeSpelling::getReplacement() {
  HqGuard guard(GetLinguMutex());
  return replacement_;
}
HqString AlternativeSpelling::getHyphenatedWord() {
  HqGuard guard(GetLinguMutex());
  return hyphenatedWord_;
}
// Taken from the maker as well, not searched for in hyphenatedWord_, so whoever builds the object
// must pass a text and a position that match.
int16_t AlternativeSpelling::getHyphenPos() {
  HqGuard guard(GetLinguMutex());
  return hyphenPos_;
}

Sequence<XTypeClassRef> AlternativeSpelling::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef AlternativeSpelling::getStaticIdlClass() {
  return GetStaticIdlClass(alternativeSpellingClass, "quelmar.lingu.AlternativeSpelling",
                           {ReflectionOf<XAlternativeSpelling>("XAlternativeSpelling")});
}

// HyphenatedWord

HyphenatedWord::HyphenatedWord(const HqString& word, int16_t language, int16_t hyphenationPos,
                               const HqString& hyphenatedWord, int16_t hyphenPos,
                               XAlternativeSpellingRef alternativeSpelling)
    : word_(word),
      hyphenatedWord_(hyphenatedWord),
      alternativeSpelling_(std::move(alternativeSpelling)),
      hyphenPos_(hyphenPos),
      hyphenationPos_(hyphenationPos),
      language_(language) {}

bool HyphenatedWord::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XHyphenatedWord::getQid()) return AnswerPart<XHyphenatedWord>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString HyphenatedWord::getWord() {
  HqGuard guard(GetLinguMutex());
  return word_;
}
// Uses the same cast back to the unsigned id as SpellAlternatives::getLocale.
Locale HyphenatedWord::getLocale() {
  HqGuard guard(GetLinguMutex());
  return CreateLocale(static_cast<uint16_t>(language_));
}
// Separate from getHyphenPos, and neither is worked out from the other. Both are int16_t
// constructor arguments, so the compiler wouldn't notice if a caller swapped them.
int16_t HyphenatedWord::getHyphenationPos() {
  HqGuard guard(GetLinguMutex());
  return hyphenationPos_;
}
HqString HyphenatedWord::getHyphenatedWord() {
  HqGuard guard(GetLinguMutex());
  return hyphenatedWord_;
}
int16_t HyphenatedWord::getHyphenPos() {
  HqGuard guard(GetLinguMutex());
  return hyphenPos_;
}
// Returns the reference given to the constructor, so it is null if null was passed there.
XAlternativeSpellingRef HyphenatedWord::getAlternativeSpelling() {
  HqGuard guard(GetLinguMutex());
  return alternativeSpelling_;
}

Sequence<XTypeClassRef> HyphenatedWord::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef HyphenatedWord::getStaticIdlClass() {
  return GetStaticIdlClass(hyphenatedWordClass, "quelmar.lingu.HyphenatedWord",
                           {ReflectionOf<XHyphenatedWord>("XHyphenatedWord")});
}

// PossibleHyphens

PossibleHyphens::PossibleHyphens(const HqString& word, const HqString& possibleHyphens,
                                 const Sequence<int16_t>& positions)
    : word_(word), possibleHyphens_(possibleHyphens), positions_(positions) {}

bool PossibleHyphens::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XPossibleHyphens::getQid()) return AnswerPart<XPossibleHyphens>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString PossibleHyphens::getWord() {
  HqGuard guard(GetLinguMutex());
  return word_;
}
// The marked text and the positions below are stored side by side and never compared, so the maker
// has to keep them in step.
HqString PossibleHyphens::getPossibleHyphens() {
  HqGuard guard(GetLinguMutex());
  return possibleHyphens_;
}
// The positions come back in the order in which they were passed; they are neither sorted nor
// checked here.
Sequence<int16_t> PossibleHyphens::getOrigHyphensPositions() {
  HqGuard guard(GetLinguMutex());
  return positions_;
}

Sequence<XTypeClassRef> PossibleHyphens::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

// Names the one interface that queryInterface above answers itself; an interface added there
// belongs in this list too.
XTypeClassRef PossibleHyphens::getStaticIdlClass() {
  return GetStaticIdlClass(possibleHyphensClass, "quelmar.lingu.PossibleHyphens",
                           {ReflectionOf<XPossibleHyphens>("XPossibleHyphens")});
}
