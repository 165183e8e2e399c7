// The host's interface of the add-in linguistic libraries: how many there
// are, what each offers, which one is selected, its option dialog, and a
// word handed to it.
#pragma once

#include <cstdint>

#include "host/interfaces/linguistic.h"
#include "host/runtime/interface.h"
#include "host/runtime/strings.h"

class XOtherLingu : public XInterface {
 public:
  static Qid getQid() { return 0x159; }
  virtual int16_t getCount() = 0;
  virtual HqString getIdentifier(int16_t index) = 0;
  virtual bool hasOptionDialog(int16_t index) = 0;
  virtual bool hasSpellChecker(int16_t index) = 0;
  virtual bool hasHyphenator(int16_t index) = 0;
  virtual bool hasThesaurus(int16_t index) = 0;
  virtual void selectLinguisticByIndex(int16_t index) = 0;
  virtual int16_t getSelectedLinguisticIndex() = 0;
  virtual int32_t startOptionDialog(int32_t window) = 0;
  virtual XHyphenatorRef getHyphenator() = 0;
  virtual XSpellCheckerRef getSpellChecker() = 0;
  virtual XThesaurusRef getThesaurus() = 0;
};
using XOtherLinguRef = Ref<XOtherLingu>;

class XOtherLingu2 : public XOtherLingu {
 public:
  static Qid getQid() { return 0x15a; }
  virtual int16_t addWord(int32_t number, const HqString& word, int16_t language) = 0;
};
using XOtherLingu2Ref = Ref<XOtherLingu2>;
