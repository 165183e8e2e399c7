#include "tools/lingu/personal_dictionary.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "component/dictionary_file.h"
#include "component/helpers.h"
#include "host/tools/string.h"
#include "host/tools/url.h"
#include "tools/lingu/encoding.h"
#include "tools/lingu/every_language_letters.h"

namespace lingu::host {
namespace {

constexpr const char* kPersonalName = "personal.dic";
constexpr const char* kOldDefault = "personal-words.txt";

std::string read_bytes(const std::string& path, size_t most) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  if (!in) return bytes;
  bytes.resize(most);
  in.read(bytes.data(), static_cast<std::streamsize>(most));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Whether a file begins as a dictionary file of the component layer.
bool is_dictionary_file(const std::string& path) {
  dicfile::Header header;
  return dicfile::ParseHeader(read_bytes(path, 64), header);
}

std::string url_of(const std::string& path) {
  HqUrlObject url;
  url.SetQualifiedURL(path);
  return url.GetMainURL();
}

std::string absolute(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path p = std::filesystem::absolute(path, ignored);
  return p.empty() ? path : p.lexically_normal().string();
}

// The file at the end of a chain of symbolic links: the dictionary is
// stored over that file, so that the links stay.
std::string link_target(const std::string& path) {
  std::string target = absolute(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(target, error)) return target;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) return target;
    target = absolute(link.is_absolute() ? link.string()
                                         : (std::filesystem::path(target).parent_path() / link).string());
  }
  return target;
}

// A host-code word as the dictionaries hold it; ASCII letters are their
// own characters in every host set.
HqString text_of(const std::string& host) {
  bool ascii = true;
  for (char ch : host) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return HqString(host.begin(), host.end());
  return Utf8ToHqString(to_utf8(host));
}

// Small letters of Windows-1252's capitals.
char16_t small(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  if (c == 0x160 || c == 0x152 || c == 0x17D) return static_cast<char16_t>(c + 1);
  if (c == 0x178) return 0xFF;
  return c;
}
bool capital(char16_t c) { return small(c) != c; }
bool is_small(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0x161 || c == 0x153 ||
         c == 0x17E;
}

// The small-letter forms of a word with a first capital (Frobnicate) or in
// capitals (FROBNICATE, Frobnicate); none for other words.
std::vector<HqString> small_forms(const HqString& word) {
  std::vector<HqString> out;
  if (word.empty() || !capital(word[0])) return out;
  const bool restSmall = std::none_of(word.begin() + 1, word.end(), capital);
  HqString lower = word;
  for (char16_t& c : lower) c = small(c);
  if (restSmall) {
    out.push_back(lower);
    return out;
  }
  const bool allCapitals = std::none_of(word.begin(), word.end(), is_small);
  if (!allCapitals) return out;
  out.push_back(lower);
  HqString first = lower;
  first[0] = word[0];
  out.push_back(first);
  return out;
}

}  // namespace

bool PersonalDictionary::open(ComponentHost& host, const std::string& given, int16_t language,
                              std::string& error) {
  language_ = language;
  userDir_ = absolute(host.settings().userDictDir);
  list_ = XDictionaryListRef(host.service(u"com.zel.vorn.linguistic.DictionaryList"));
  if (!list_.is()) {
    error = "the dictionary list is not available";
    return false;
  }
  std::string plainPath = userDir_ + "/" + kOldDefault;
  path_ = userDir_ + "/" + kPersonalName;
  if (!given.empty()) {
    struct stat st;
    const bool exists = stat(given.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
      error = given + ": not a regular file";
      return false;
    }
    // A file that does not exist or is empty becomes the dictionary.
    if (!exists || st.st_size == 0 || is_dictionary_file(given)) {
      path_ = link_target(given);
    } else {
      // A plain word list: read and kept; a dictionary takes the new words.
      if (!oldDefault_.load(plainPath, error)) return false;
      hasOldDefault_ = true;
      plainPath = given;
    }
  }
  if (!plain_.load(plainPath, error)) return false;
  // The dictionary when it is there already: one of the list's, or a file
  // of its own.
  const std::string url = url_of(path_);
  for (const XDictionaryRef& d : list_->getDictionaries()) {
    XStorableRef storable(d);
    if (storable.is() && storable->hasLocation() && HqStringToString(storable->getLocation()) == url) {
      dictionary_ = d;
      break;
    }
  }
  struct stat st;
  if (!dictionary_.is() && stat(path_.c_str(), &st) == 0 && !make_dictionary()) {
    error = path_ + ": cannot be read as a dictionary";
    return false;
  }
  if (dictionary_.is()) dictionary_->setActive(true);
  note_whether_listed();
  return true;
}

bool PersonalDictionary::make_dictionary() {
  const bool exists = std::filesystem::exists(path_);
  if (!exists) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  }
  const std::string name = std::filesystem::path(path_).filename().string();
  XDictionarySupplierRef supplier(list_);
  XDictionaryRef d = supplier.is() ? supplier->createDictionary(StringToHqString(name), CreateLocale(255),
                                                               DictionaryType_POSITIVE,
                                                               StringToHqString(url_of(path_)))
                                   : XDictionaryRef();
  if (!d.is()) return false;
  list_->addDictionary(d);
  d->setActive(true);
  dictionary_ = d;
  note_whether_listed();
  made_ = !exists && path_ == userDir_ + "/" + kPersonalName;
  return true;
}

bool PersonalDictionary::in_dictionaries(const HqString& word) const {
  // The dictionary list is asked in the services' text, as the checker asks.
  HqString text;
  const bool inSet = services_text(word, language_, text);
  if ((!inSet || !text.empty()) && CheckDics(list_, inSet ? text : word, language_, true).is()) return true;
  return dictionary_.is() && !list_covers_dictionary() && dictionary_->getEntry(word).is();
}

bool PersonalDictionary::listed(const std::string& word) const {
  return (!plain_.empty() && plain_.contains(word)) || (hasOldDefault_ && !oldDefault_.empty() && oldDefault_.contains(word));
}

bool PersonalDictionary::list_covers_dictionary() const {
  if (!dictionary_.is() || !dictionary_->isActive() ||
      dictionary_->getDictionaryType() != DictionaryType_POSITIVE)
    return false;
  const auto language = static_cast<uint16_t>(XDictionary1Ref(dictionary_)->getLanguage());
  if (language != static_cast<uint16_t>(language_) && language != kLanguageNone) return false;
  return inList_;
}

void PersonalDictionary::note_whether_listed() {
  inList_ = false;
  if (!dictionary_.is()) return;
  for (const XDictionaryRef& d : list_->getDictionaries())
    if (d.get() == dictionary_.get()) inList_ = true;
}

bool PersonalDictionary::contains(const std::string& word) const {
  return listed(word) || contains_beyond_lists(word, false);
}

bool PersonalDictionary::contains_beyond_lists(const std::string& word, bool searched) const {
  const HqString text = text_of(word);
  // The service's search used the word's characters of Windows-1252; the
  // dictionaries hold it in the host set's: the same for ASCII alone.
  bool ascii = true;
  for (char16_t c : text) ascii = ascii && c < 0x80;
  if (searched && ascii) {
    if (!list_covers_dictionary() && dictionary_.is() && dictionary_->getEntry(text).is()) return true;
  } else if (in_dictionaries(text)) {
    return true;
  }
  for (const HqString& form : small_forms(text))
    if (in_dictionaries(form)) return true;
  return false;
}

bool PersonalDictionary::take(const std::string& word) {
  const HqString text = text_of(word);
  for (char16_t c : text) {
    unsigned char byte = 0;
    if (c < 0x20 || !UnicodeToCp1252(c, byte)) return false;
  }
  if (!dictionary_.is() && !make_dictionary()) return false;
  if (dictionary_->getDictionaryType() != DictionaryType_POSITIVE) return false;
  if (dictionary_->getEntry(text).is()) return true;
  XStorableRef storable(dictionary_);
  if (storable.is() && storable->isReadonly()) return false;
  if (dictionary_->isFull()) return false;
  if (!XDictionary1Ref(dictionary_)->add(text, false, HqString(), int16_t{255})) return false;
  pending_.push_back(word);
  return true;
}

bool PersonalDictionary::ignore(const std::string& word) {
  const HqString text = text_of(word);
  for (char16_t c : text) {
    unsigned char byte = 0;
    if (c < 0x20 || !UnicodeToCp1252(c, byte)) return false;
  }
  XDictionaryRef ignored = list_->getDictionaryByName(u"IgnoreAllList");
  if (!ignored.is() || !ignored->isActive()) return false;
  return ignored->getEntry(text).is() || XDictionary1Ref(ignored)->add(text, false, HqString(), int16_t{255});
}

bool PersonalDictionary::add(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return take(word) || plain_.add(word);
}

bool PersonalDictionary::take_in(const std::vector<std::string>& records) {
  for (const std::string& record : records) {
    const HqString word = StringToHqString(record);
    if (!dictionary_->getEntry(word).is() &&
        !XDictionary1Ref(dictionary_)->add(word, false, HqString(), int16_t{255}))
      return false;
  }
  return true;
}

bool PersonalDictionary::save(std::string& error) {
  bool ok = true;
  if (!pending_.empty()) {
    // Another run (an editor's second lingu) may have stored words since
    // this one read the file: they are taken in first, so that storing
    // does not drop them. When they do not all fit beside this run's
    // words, this run's words go to the plain list instead.
    const dicfile::Content before = dicfile::Parse(read_bytes(path_, dicfile::kMaxFileBytes));
    const bool positive = dictionary_->getDictionaryType() == DictionaryType_POSITIVE;
    bool merged = positive && take_in(before.records);
    if (!merged && positive) {
      for (const std::string& word : pending_) dictionary_->remove(text_of(word));
      merged = take_in(before.records);
    }
    XStorableRef storable(dictionary_);
    if (merged && storable.is()) storable->store();
    // What is in the file now: a word that did not get there goes to the
    // plain list.
    const dicfile::Content content = dicfile::Parse(read_bytes(path_, dicfile::kMaxFileBytes));
    const std::set<std::string> stored(content.records.begin(), content.records.end());
    std::vector<std::string> lost;
    for (const std::string& word : pending_)
      if (stored.count(HqStringToString(text_of(word))) == 0) lost.push_back(word);
    pending_.clear();
    if (!lost.empty()) {
      ok = false;
      error = "cannot store the personal dictionary " + path_ + "; its new words are kept in " +
              plain_.path();
      for (const std::string& word : lost) plain_.add(word);
    }
  }
  std::string plainError;
  if (!plain_.save(plainError)) {
    error = ok ? plainError : error + " (" + plainError + ")";
    ok = false;
  }
  return ok;
}

}  // namespace lingu::host
