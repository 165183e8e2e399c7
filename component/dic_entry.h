// One entry of a user dictionary: a word (hyphenation points written as '='
// inside it), whether it is marked wrong, and its replacement. An entry
// never changes after it is made.
#pragma once

#include "component/frame.h"
#include "host/interfaces/dictionary.h"
#include "host/tools/string.h"

class DicEntry : public XDictionaryEntry, public HqWeakObject {
 public:
  DicEntry();
  // From the text of a file record, split into word and replacement.
  DicEntry(const String& fileText, bool negative, int16_t language);
  DicEntry(const HqString& word, bool negative, const HqString& replacement, int16_t language);
  HQ_WEAK_OBJECT_FORWARDS;
  HqString getDictionaryWord() override;
  bool isNegative() override;
  HqString getReplacementText() override;
  Locale getReplacementLocale() override;
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  // The split of a record text at its first "==": the word before it and
  // the replacement after it; when a third '=' follows the pair directly,
  // the first of the three stays with the word ("word===text" gives "word="
  // and "text"). Without "==" the whole text is the word.
  static void splitDicFileWord(const String& text, String& word, String& replacement);

 private:
  HqString word_;
  HqString replacement_;
  int16_t language_ = 255;
  bool negative_ = false;
};
