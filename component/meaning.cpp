/*
 * Answers for one meaning of a word, keeping the word, language and position needed to ask for its
 * synonyms later. The synonym source is chosen at each query, so it can differ from the one that
 * produced the meaning.
 */
#include "component/meaning.h"

#include "component/lingu_mutex.h"
#include "component/options.h"
#include "component/thesaurus_sources.h"

namespace {
ClassDescription meaningClass;
}

Meaning::Meaning(const HqString& meaning, const String& word, short language, long index)
    : meaning_(meaning), word_(word), language_(language), index_(index) {
  LinguOptions::GetOrCreate();
}

bool Meaning::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XMeaning::getQid()) return AnswerPart<XMeaning>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString Meaning::getMeaning() {
  HqGuard guard(GetLinguMutex());
  return meaning_;
}

Sequence<HqString> Meaning::querySynonyms() {
  HqGuard guard(GetLinguMutex());
  // Back to the code page that GetMeanings converted from, so the text can match the thesaurus
  // entries again. getMeaning locks the lingu mutex a second time, which requires a re-entrant
  // mutex.
  const String meaningText = HqStringToString(getMeaning(), kEncodingCp1252);
  OutsideGermanThesaurus* german = nullptr;
  if (ChooseThesaurusSource(language_, german) == ThesaurusSource::OutsideGerman)
    return german->GetSynonyms(word_, language_, meaningText);
  return holder_.GetSynonyms(word_, language_, meaningText, index_);
}

Sequence<XTypeClassRef> Meaning::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef Meaning::getStaticIdlClass() {
  return GetStaticIdlClass(meaningClass, "quelmar.lingu.Meaning", {ReflectionOf<XMeaning>("XMeaning")});
}
