// lingu's words through the component's services: the spell checker with
// the dictionary list and the options of the properties service, the
// hyphenator, and the ispell pipe's personal dictionary ("personal.dic" in
// the user's dictionary directory) and its list of words accepted for the
// run ("IgnoreAllList").
#pragma once

#include <memory>
#include <string>

#include "host/interfaces/linguistic.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/speller.h"

namespace lingu::host {

class ServiceSpeller {
 public:
  // The host over dataDir with the services for the language tag; null
  // with a message when they cannot be made. maxLeading >= 0: hyphenate
  // gives the one break nearest before that many letters.
  static std::unique_ptr<ServiceSpeller> open(const std::string& dataDir, const std::string& tag,
                                              std::string& error, int maxLeading = -1);
  ~ServiceSpeller();

  // The answers in the form of the engine speller's.
  Speller::Verdict check(const std::string& word, bool withProposals);
  Speller::Breaks hyphenate(const std::string& word);
  const std::string& hyphenationFile() const { return hyphenationFile_; }

  // The pipe's '*' (the personal dictionary, made and activated on first
  // use) and '@' (accepted for this run); false with a note on stderr when
  // the word was not taken.
  bool accept(const std::string& word, bool personal);
  // The pipe's '#': the personal dictionary written at once.
  bool store();
  // Saves the options (and with them the active dictionaries) and the
  // modified dictionaries.
  bool finish();

 private:
  explicit ServiceSpeller(const HostSettings& settings);
  XDictionaryRef personalDictionary();

  ComponentHost host_;
  Locale locale_;
  XSpellCheckerRef speller_;
  XHyphenatorRef hyphenator_;
  XPossibleHyphensSupplierRef possible_;
  XDictionaryListRef list_;
  XDictionaryRef personal_;
  std::string hyphenationFile_;
  int maxLeading_ = -1;
};

}  // namespace lingu::host
