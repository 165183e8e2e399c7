// Words checked and hyphenated through the component layer's services: the
// spell checker service with the dictionary list (the user dictionaries and
// the spell options of LinguProperties) and the hyphenation service, for
// one language. Words cross in the host's code (Windows-1252).
#pragma once

#include <memory>
#include <string>

#include "host/runtime/mutex.h"

#include "host/interfaces/linguistic.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/speller.h"
#include "tools/lingu/word_checker.h"

class KOB_Wrapper;
class SpellChecker;

namespace lingu::host {

class ServiceSpeller : public WordChecker {
 public:
  // The services for the language of `files`; null with a message when
  // the spell checker service does not serve it (its data cannot be
  // opened).
  static std::unique_ptr<ServiceSpeller> open(ComponentHost& host, const LanguageFiles& files,
                                              std::string& error);

  Verdict check(const std::string& word, bool withProposals) override;
  Breaks hyphenate(const std::string& word) override;
  Breaks hyphenate_before(const std::string& word, int maxLeading) override;
  const std::string& hyphenationFile() const override { return hyphenationFile_; }

 private:
  ServiceSpeller();

  // lingu runs on one thread: it holds the component's locks (the
  // services', the proofing wrapper's and the German wrapper's, in the
  // order the services take them) for as long as it checks, so that the
  // guards of every call on the way to the engine only count.
  HqGuard services_;
  HqGuard proofing_;
  HqGuard german_;
  KOB_Wrapper* engine_ = nullptr;  // the proofing engine's wrapper, made once per process
  XSpellChecker1Ref speller_;
  XHyphenator1Ref hyphenator_;
  XPossibleHyphensSupplierRef possible_;
  Locale locale_;
  int16_t language_ = 0;
  bool hyphenationFound_ = false;
  std::string hyphenationFile_;
  HqString text_;  // the word being checked, in the services' text
  // The spell checker service itself when it is the component's own: the
  // word's 8-bit form goes with it, made here from the host code at once.
  SpellChecker* own_ = nullptr;
  String spellText_;  // that form of the word being checked
  // Per host byte: its character in the services' text, its 8-bit form for
  // the spell checker, and whether it has one (else the service makes the
  // form itself and finds that it has none).
  char16_t wide_[256] = {};
  char narrow_[256] = {};
  bool narrowable_[256] = {};
};

// Whether the component layer's services serve a language of lingu as the
// engine's call interface does. Hungarian and Polish words hold letters
// that Windows-1252, the services' text, lacks (ő, ű, ł, ą ...): they go to
// the engine in its code page 4250. German hyphenation through the
// services is the patterns' alone; the engine's call verifies a compound
// while hyphenating it and breaks it at its seam.
bool services_serve(const LanguageFiles& files, bool hyphenation);

// The component layer's language number of a tag (en-US: 0x0409).
int16_t language_number(const std::string& tag);

}  // namespace lingu::host
