// lingu dict: the dictionary list and the user's dictionaries.
//   lingu dict                          lists the dictionaries
//   lingu dict new NAME [--negative|--mixed] [--lang TAG]
//   lingu dict add NAME WORD [REPLACEMENT]
//   lingu dict remove NAME WORD
//   lingu dict show NAME
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "component/helpers.h"
#include "host/interfaces/dictionary.h"
#include "host/tools/dir_entry.h"
#include "host/tools/international.h"
#include "host/tools/url.h"
#include "tools/lingu/component_host.h"
#include "tools/lingu/encoding.h"

namespace lingu::host {

namespace {

std::string utf8(const HqString& s) { return HqStringToUtf8(s); }

// Dictionary names are file names: their bytes are kept as given.
HqString NameOf(const std::string& bytes) { return StringToHqString(bytes); }
// The reverse of NameOf: the bytes come back unchanged, with no UTF-8 conversion, so a printed
// name matches the file name.
std::string NameText(const HqString& name) { return HqStringToString(name); }

// The 8-bit set a dictionary's words are held in: the set `lingu check
// --lang` sends that language's words in (Greek ISO 8859-7, Russian 8859-5,
// Czech 8859-2), Windows-1252 for the other languages and for a dictionary
// of every language. Its bytes are the services' text through Windows-1252,
// as the checker's words are, and the bytes of the dictionary's file.
struct WordSet {
  const char* name;
  unsigned char (*byte)(uint32_t code);  // 0: the set lacks the character
  uint32_t (*code)(unsigned char byte);  // 0: the byte has no character
};

// The low ten bits of a language number are the language without its country, so 0x0408 becomes
// 0x08 and every regional form of a language shares one set. The value 255, used for a dictionary
// of every language, matches no case and gets Windows-1252. The null functions there tell WordOf
// and Readable that no detour through another set is needed.
WordSet SetOf(int16_t language) {
  switch (static_cast<uint16_t>(language) & 0x3FF) {
    case 0x08: return {"ISO 8859-7", byte_8859_7, code_point_8859_7};
    case 0x19: return {"ISO 8859-5", byte_8859_5, code_point_8859_5};
    case 0x05: return {"ISO 8859-2", byte_8859_2, code_point_8859_2};
    default: return {"Windows-1252", nullptr, nullptr};
  }
}

// A dictionary without the numbered interface is treated as one of every language.
WordSet SetOf(const XDictionaryRef& d) {
  XDictionary1Ref byNumber(d);
  return SetOf(byNumber.is() ? byNumber->getLanguage() : int16_t{255});
}

// A word of the command line in the dictionary's set; false, with the
// characters the set lacks named, when there are any.
bool WordOf(const std::string& utf8Text, const WordSet& set, HqString& word) {
  // Each character becomes a byte of the set, and that byte is then read as Windows-1252. Greek
  // alpha, U+03B1, is byte 0xE1 in ISO 8859-7, so the word holds U+00E1 in its place. Add and
  // Remove both convert this way, so an entry added from the command line can be found again by
  // the same spelling.
  const HqString text = Utf8ToHqString(utf8Text);
  word.clear();
  std::string missing;
  for (char16_t c : text) {
    unsigned char byte = 0;
    // A zero character is refused outright, since 0 is also the answer for a character the set
    // lacks.
    const bool known = c != 0 && (set.byte == nullptr ? UnicodeToCp1252(c, byte)
                                                     : (byte = set.byte(c)) != 0);
    if (!known) {
      const std::string letter = HqStringToUtf8(HqString(1, c));
      // Each lacking character is named once, however often the word has it, and the loop goes on
      // so that one message can name them all.
      if (missing.find(letter) == std::string::npos) missing += (missing.empty() ? "" : " ") + letter;
      continue;
    }
    word.push_back(set.byte == nullptr ? c : Cp1252ToUnicode(byte));
  }
  // On failure word holds only the characters that could be converted, so callers must drop it
  // when the answer is false.
  if (missing.empty()) return true;
  std::fprintf(stderr, "lingu: %s has a character outside %s: %s\n", utf8Text.c_str(), set.name,
               missing.c_str());
  return false;
}

// A dictionary's text as the user reads it.
std::string Readable(const HqString& text, const WordSet& set) {
  // Text of a Windows-1252 dictionary is already what the user typed.
  if (set.code == nullptr) return utf8(text);
  HqString out;
  for (char16_t c : text) {
    unsigned char byte = 0;
    // Undoes WordOf: U+00E1 becomes byte 0xE1, which ISO 8859-7 reads as alpha, U+03B1. A
    // character with no byte, or whose byte has no character in the set, is shown as it stands
    // instead of being lost.
    const uint32_t code = UnicodeToCp1252(c, byte) ? set.code(byte) : 0;
    out.push_back(code != 0 && code < 0x10000 ? static_cast<char16_t>(code) : c);
  }
  return utf8(out);
}

// Gives "en-US" for a known language, and the plain decimal number for one without ISO names, so
// the column in the listing is never blank.
std::string LanguageTag(int16_t language) {
  if (static_cast<uint16_t>(language) == 255) return "all";
  String iso, country;
  if (!ConvertLanguageToIsoNames(static_cast<uint16_t>(language), iso, country))
    return std::to_string(static_cast<uint16_t>(language));
  iso.push_back('-');
  iso.append(country);
  return iso;
}

const char* KindName(DictionaryType type) {
  return type == DictionaryType_NEGATIVE ? "negative" : type == DictionaryType_MIXED ? "mixed" : "positive";
}

// "-" stands for a dictionary that is not kept in a file. A location that does not translate into
// a file path is shown as the raw URL.
std::string LocationPath(const XDictionaryRef& d) {
  XStorableRef storable(d);
  if (!storable.is() || !storable->hasLocation()) return "-";
  HqUrlObject url(HqStringToString(storable->getLocation()), true);
  const std::string path = url.PathToFileName();
  return path.empty() ? HqStringToString(storable->getLocation()) : path;
}

// The dictionary of a name: the name itself, else the name with ".dic".
XDictionaryRef Find(const XDictionaryListRef& list, const std::string& name) {
  // The exact name is tried first, so a dictionary whose name has no extension can still be
  // reached; the second try lets `dict add terms word` find terms.dic. The failure message is
  // printed here, so callers only return their status.
  XDictionaryRef d = list->getDictionaryByName(NameOf(name));
  if (!d.is()) d = list->getDictionaryByName(NameOf(name + ".dic"));
  if (!d.is()) std::fprintf(stderr, "lingu: no dictionary %s (lingu dict lists them)\n", name.c_str());
  return d;
}

int List(const XDictionaryListRef& list) {
  std::printf("name\tlanguage\tkind\tactive\tentries\tlocation\n");
  // Fields are separated by tabs. A dictionary without the numbered interface is listed with
  // language 255, which prints as "all".
  for (const XDictionaryRef& d : list->getDictionaries())
    std::printf("%s\t%s\t%s\t%s\t%d\t%s\n", NameText(d->getName()).c_str(),
                LanguageTag(XDictionary1Ref(d).is() ? XDictionary1Ref(d)->getLanguage() : 255).c_str(),
                KindName(d->getDictionaryType()), d->isActive() ? "yes" : "no", d->getCount(),
                LocationPath(d).c_str());
  return 0;
}

bool MakeDirectories(const std::string& path) {
  std::string so_far;
  size_t at = 0;
  while (at != std::string::npos) {
    // Searching from at + 1 steps over a leading '/': "/a/b" makes "/a" first and then, when no
    // further '/' is found, the whole "/a/b". The npos that ends the loop is also what makes
    // substr take the full path.
    at = path.find('/', at + 1);
    so_far = path.substr(0, at);
    if (so_far.empty()) continue;
    // A directory that exists already is the normal case for the upper levels, so EEXIST does not
    // stop the walk.
    if (::mkdir(so_far.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// Arguments and name clashes are checked before anything is created on disk. Faulty arguments
// answer 2; a clash or a failed write answers 1.
int New(ComponentHost& host, const XDictionaryListRef& list, const std::vector<std::string>& args) {
  std::string name;
  DictionaryType type = DictionaryType_POSITIVE;
  Locale locale = CreateLocale(kLanguageNone);
  // args[0] is the word "new" itself.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--negative") {
      type = DictionaryType_NEGATIVE;
    } else if (a == "--mixed") {
      type = DictionaryType_MIXED;
    } else if (a == "--lang" && i + 1 < args.size()) {
      const std::string tag = args[++i];
      // Both "de-AT" and "de_AT" split into "de" and "AT". For "de" alone cut is npos, substr
      // takes the whole tag and the country is left empty.
      const size_t cut = tag.find_first_of("-_");
      locale.Language = Utf8ToHqString(tag.substr(0, cut));
      locale.Country = cut == std::string::npos ? HqString() : Utf8ToHqString(tag.substr(cut + 1));
      if (LocaleToLanguage(locale) == kLanguageNone) {
        std::fprintf(stderr, "lingu: unknown language %s\n", tag.c_str());
        return 2;
      }
    } else if (name.empty() && !a.empty() && a[0] != '-') {
      name = a;
    } else {
      // A second plain word, an unknown option and a --lang with nothing after it all end here.
      std::fprintf(stderr, "lingu: dict new NAME [--negative|--mixed] [--lang TAG]: unexpected %s\n",
                   a.c_str());
      return 2;
    }
  }
  // The name is appended to the user's directory below, so a '/' would lead elsewhere, and "." and
  // ".." name directories.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    std::fprintf(stderr, "lingu: dict new needs a file name without '/'\n");
    return 2;
  }
  // Any period counts as an extension: "terms" becomes "terms.dic", "terms.txt" is kept. This has
  // to come before the clash test, which compares full names.
  if (name.find('.') == std::string::npos) name += ".dic";
  const International international;
  const String lower = international.Lower(name);
  for (const XDictionaryRef& d : list->getDictionaries()) {
    // Compared without regard to case and against the whole list, not only the user's directory,
    // so "Terms.dic" clashes with "terms.dic".
    if (international.Lower(HqStringToString(d->getName())) == lower) {
      std::fprintf(stderr, "lingu: there is a dictionary %s already\n", NameText(d->getName()).c_str());
      return 1;
    }
  }
  HqDirEntry directory(host.settings().userDictDir);
  directory.ToAbs();
  if (!MakeDirectories(directory.GetFull())) {
    std::fprintf(stderr, "lingu: cannot make the directory %s\n", directory.GetFull().c_str());
    return 1;
  }
  const HqDirEntry file = directory + name;
  HqUrlObject url;
  url.SetQualifiedURL(file.GetFull());
  XDictionarySupplierRef supplier(list);
  XDictionaryRef d = supplier->createDictionary(NameOf(name), locale, type,
                                                StringToHqString(url.GetMainURL()));
  // An object alone is not enough: the file must be there as well before the dictionary joins the
  // list, so that a directory that cannot be written to is reported now.
  if (!d.is() || !file.IsRegularFile()) {
    std::fprintf(stderr, "lingu: cannot write %s\n", file.GetFull().c_str());
    return 1;
  }
  list->addDictionary(d);
  d->setActive(true);
  std::printf("%s\n", file.GetFull().c_str());
  return 0;
}

// Checks run from the arguments to the dictionary's state, and nothing is changed until the final
// add. Wrong use and characters outside the set answer 2; a dictionary that is missing, read-only
// or full, or that refuses the word, answers 1.
int Add(const XDictionaryListRef& list, const std::vector<std::string>& args) {
  if (args.size() < 3 || args.size() > 4) {
    std::fprintf(stderr, "lingu: dict add NAME WORD [REPLACEMENT]\n");
    return 2;
  }
  XDictionaryRef d = Find(list, args[1]);
  if (!d.is()) return 1;
  const DictionaryType type = d->getDictionaryType();
  // A replacement makes the entry negative, and a negative dictionary makes it so even without
  // one. In a mixed dictionary the fourth argument therefore decides the kind.
  const bool negative = args.size() == 4 || type == DictionaryType_NEGATIVE;
  if (negative && type == DictionaryType_POSITIVE) {
    std::fprintf(stderr, "lingu: %s is positive: it takes no replacements\n", args[1].c_str());
    return 2;
  }
  // An empty entry would be saved as a record that matches nothing.
  if (args[2].empty()) {
    std::fprintf(stderr, "lingu: dict add takes a word, not an empty text\n");
    return 2;
  }
  const WordSet set = SetOf(d);
  HqString word;
  if (!WordOf(args[2], set, word)) return 2;
  XStorableRef storable(d);
  // A dictionary that cannot be stored has no read-only state to ask about, so the test is passed
  // over.
  if (storable.is() && storable->isReadonly()) {
    std::fprintf(stderr, "lingu: %s cannot be changed (read-only)\n", args[1].c_str());
    return 1;
  }
  if (d->isFull()) {
    std::fprintf(stderr, "lingu: %s is full\n", args[1].c_str());
    return 1;
  }
  HqString replacement;
  // Word and replacement go through the same set, because Show reads both back through one set.
  if (args.size() == 4 && !WordOf(args[3], set, replacement)) return 2;
  XDictionary1Ref byNumber(d);
  if (!byNumber->add(word, negative, replacement, byNumber->getLanguage())) {
    // add only answers yes or no; looking the word up afterwards tells a duplicate from another
    // refusal.
    if (d->getEntry(word).is())
      std::fprintf(stderr, "lingu: %s holds %s already\n", args[1].c_str(), args[2].c_str());
    else
      std::fprintf(stderr, "lingu: %s did not take %s\n", args[1].c_str(), args[2].c_str());
    return 1;
  }
  return 0;
}

// The word is converted with the dictionary's set before the lookup, since entries are held in
// that form and the typed UTF-8 text of a Greek word would not match.
int Remove(const XDictionaryListRef& list, const std::vector<std::string>& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "lingu: dict remove NAME WORD\n");
    return 2;
  }
  XDictionaryRef d = Find(list, args[1]);
  if (!d.is()) return 1;
  HqString word;
  if (!WordOf(args[2], SetOf(d), word)) return 2;
  if (!d->remove(word)) {
    std::fprintf(stderr, "lingu: %s does not hold %s\n", args[1].c_str(), args[2].c_str());
    return 1;
  }
  return 0;
}

// A negative entry prints as word==replacement, with nothing after the signs when it has no
// replacement; other entries print as the bare word. Both parts pass through Readable, so the
// output shows the characters that were typed, not the stored ones.
int Show(const XDictionaryListRef& list, const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "lingu: dict show NAME\n");
    return 2;
  }
  XDictionaryRef d = Find(list, args[1]);
  if (!d.is()) return 1;
  const WordSet set = SetOf(d);
  for (const XDictionaryEntryRef& e : d->getEntries()) {
    if (e->isNegative())
      std::printf("%s==%s\n", Readable(e->getDictionaryWord(), set).c_str(),
                  Readable(e->getReplacementText(), set).c_str());
    else
      std::printf("%s\n", Readable(e->getDictionaryWord(), set).c_str());
  }
  return 0;
}

}  // namespace

// Handlers get args whole, with their own name still at index 0, so their operands start at 1 and
// their size tests count that word. Nothing is saved here: changed dictionaries are written when
// RunOverComponentHost calls finish() after this returns.
int RunDict(ComponentHost& host, const std::vector<std::string>& args) {
  XDictionaryListRef list(host.service(u"com.zel.vorn.linguistic.DictionaryList"));
  if (!list.is()) {
    std::fprintf(stderr, "lingu: the dictionary list is not available\n");
    return 3;
  }
  if (args.empty()) return List(list);
  const std::string& what = args[0];
  if (what == "new") return New(host, list, args);
  if (what == "add") return Add(list, args);
  if (what == "remove") return Remove(list, args);
  if (what == "show") return Show(list, args);
  std::fprintf(stderr, "lingu: dict takes new, add, remove or show, not %s\n", what.c_str());
  return 2;
}

}  // namespace lingu::host
