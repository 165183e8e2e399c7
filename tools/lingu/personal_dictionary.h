// The personal dictionary of lingu: the words a user adds in pipe mode (*,
// &) go into a user dictionary of the component layer, positive and for
// every language, in the dictionary list, and are stored with # and when
// the run ends.
//
// Which dictionary: -p FILE names it when FILE is such a dictionary, is
// empty or does not exist yet (it is made on the first word added); otherwise it is
// "personal.dic" in the user's dictionary directory, made and activated on
// the first word added. A -p FILE that is a plain word list (one word a
// line, as earlier versions of lingu wrote) is read and kept as it is, and
// so is the old default list personal-words.txt of the user's dictionary
// directory: their words stay known. A word the dictionary cannot take (a
// letter outside Windows-1252, its file read-only or damaged, its 2000
// entries full, a save that failed) is kept in that plain list instead, so
// no word a user added is lost.
#pragma once

#include <string>
#include <vector>

#include "host/interfaces/dictionary.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/personal_words.h"

namespace lingu::host {

class PersonalDictionary {
 public:
  // `given` is -p FILE, or empty. False with a message when FILE cannot be
  // the personal dictionary (a folder, unreadable).
  // Words are looked up for `language` (a language number of the
  // component layer) and in the dictionaries for every language.
  bool open(ComponentHost& host, const std::string& given, int16_t language, std::string& error);

  // Whether a word (host code) is known: the plain lists, then the active
  // positive dictionaries of the list, the word as written and, for a
  // word with a first capital or in capitals, its small-letter forms.
  bool contains(const std::string& word) const;
  // The same after the plain lists were asked (listed() said no), where
  // `searched` says that the list's active positive dictionaries for the
  // language were searched for the word as written already (the spell
  // checker service did so before it answered wrong).
  bool contains_beyond_lists(const std::string& word, bool searched) const;
  // Whether the plain lists hold the word (quick, for every word).
  bool listed(const std::string& word) const;

  // Adds a word (host code); false when neither the dictionary nor the
  // plain list could take it.
  bool add(const std::string& word);
  // Accepts a word for this run: the dictionary list's "IgnoreAllList";
  // false when it cannot take the word.
  bool ignore(const std::string& word);
  // Stores what was added; false with a message when some of it could not
  // be stored (the words then stay in the plain list, when it saves).
  bool save(std::string& error);

  // The dictionary's file.
  const std::string& path() const { return path_; }
  // Whether this run made the user's personal.dic (the list's active names
  // are then written to the registry).
  bool made() const { return made_; }

 private:
  bool make_dictionary();
  bool take(const std::string& word);
  // Adds the words of the file's records the dictionary lacks; false when
  // one did not fit.
  bool take_in(const std::vector<std::string>& records);
  bool in_dictionaries(const HqString& word) const;
  // Whether a search of the list's active positive dictionaries for the
  // language covers the dictionary itself (it is one of them).
  bool list_covers_dictionary() const;
  void note_whether_listed();

  XDictionaryListRef list_;
  XDictionaryRef dictionary_;
  std::string path_;          // the dictionary's file
  std::string userDir_;       // the user's dictionary directory
  int16_t language_ = 255;
  bool made_ = false;
  std::vector<std::string> pending_;  // host code: added, not yet stored
  PersonalWords plain_;        // the plain list: read, and where a word goes that the
                               // dictionary cannot take
  PersonalWords oldDefault_;   // personal-words.txt when -p names another plain list
  bool hasOldDefault_ = false;
  bool inList_ = false;        // dictionary_ is one of the list's
};

}  // namespace lingu::host
