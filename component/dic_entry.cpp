/*
 * Turns a dictionary file record or ready-made texts into an entry whose getters hand out its
 * stored values. The record constructor goes through splitDicFileWord, which works on byte
 * strings, and converts both halves to HqString afterwards. The getters take the component-wide
 * mutex, not one per entry.
 */
#include "component/dic_entry.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"

namespace {
ClassDescription dicEntryClass;
}

DicEntry::DicEntry() = default;

DicEntry::DicEntry(const String& fileText, bool negative, int16_t language)
    : language_(language), negative_(negative) {
  String word, replacement;
  splitDicFileWord(fileText, word, replacement);
  word_ = StringToHqString(word);
  replacement_ = StringToHqString(replacement);
}

DicEntry::DicEntry(const HqString& word, bool negative, const HqString& replacement,
                   int16_t language)
    : word_(word), replacement_(replacement), language_(language), negative_(negative) {}

// Only the first "==" counts: "colour==color" gives "colour" and "color", while "ab====c" gives
// "ab=" and "=c". A text that ends in "==" gives an empty replacement.
void DicEntry::splitDicFileWord(const String& text, String& word, String& replacement) {
  HqGuard guard(GetLinguMutex());
  size_t pair = text.find("==");
  if (pair == String::npos) {
    word = text;
    replacement.clear();
    return;
  }
  // The length test comes first because the pair may close the text; it also keeps pair + 3 within
  // the range substr accepts.
  if (pair + 2 < text.size() && text[pair + 2] == '=') {
    word = text.substr(0, pair + 1);
    replacement = text.substr(pair + 3);
  } else {
    word = text.substr(0, pair);
    replacement = text.substr(pair + 2);
  }
}

bool DicEntry::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XDictionaryEntry::getQid()) return AnswerPart<XDictionaryEntry>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

HqString DicEntry::getDictionaryWord() {
  HqGuard guard(GetLinguMutex());
  return word_;
}

bool DicEntry::isNegative() {
  HqGuard guard(GetLinguMutex());
  return negative_;
}

HqString DicEntry::getReplacementText() {
  HqGuard guard(GetLinguMutex());
  return replacement_;
}

Locale DicEntry::getReplacementLocale() {
  HqGuard guard(GetLinguMutex());
  // The cast passes the 16 bits on as unsigned, so a stored -1 arrives as 65535.
  return CreateLocale(static_cast<uint16_t>(language_));
}

Sequence<XTypeClassRef> DicEntry::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef DicEntry::getStaticIdlClass() {
  return GetStaticIdlClass(dicEntryClass, "quelmar.lingu.DictionaryEntry",
                           {ReflectionOf<XDictionaryEntry>("XDictionaryEntry")});
}
