#include "tools/lingu/service_speller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "component/helpers.h"
#include "component/kob_wrapper.h"
#include "host/tools/dir_entry.h"
#include "host/tools/url.h"

namespace lingu::host {
namespace {

constexpr const char16_t* kPersonalName = u"personal.dic";

void SetBreak(HyphenMask& mask, int k) {
  if (k >= 0 && k < 64) mask.bits[k / 32] |= 1u << (31 - k % 32);
}

bool MakeDirectories(const std::string& path) {
  size_t at = 0;
  while (at != std::string::npos) {
    at = path.find('/', at + 1);
    const std::string part = path.substr(0, at);
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace

ServiceSpeller::ServiceSpeller(const HostSettings& settings) : host_(settings) {}

ServiceSpeller::~ServiceSpeller() { finish(); }

std::unique_ptr<ServiceSpeller> ServiceSpeller::open(const std::string& dataDir, const std::string& tag,
                                                     std::string& error, int maxLeading) {
  const LanguageFiles* files = language_of(tag);
  if (files == nullptr) {
    error = "unknown language: " + tag;
    return nullptr;
  }
  std::unique_ptr<ServiceSpeller> s(new ServiceSpeller(SettingsFrom(dataDir, "")));
  if (!s->host_.ok()) {
    error = "the linguistic services could not be made";
    return nullptr;
  }
  const size_t cut = files->tag.find('-');
  s->locale_.Language = StringToHqString(files->tag.substr(0, cut));
  s->locale_.Country = StringToHqString(files->tag.substr(cut + 1));
  s->list_ = XDictionaryListRef(s->host_.service(u"com.zel.vorn.linguistic.DictionaryList"));
  s->speller_ = XSpellCheckerRef(s->host_.service(u"com.zel.vorn.linguistic.SpellChecker"));
  s->hyphenator_ = XHyphenatorRef(s->host_.service(u"com.zel.vorn.linguistic.Hyphenator"));
  s->possible_ = XPossibleHyphensSupplierRef(s->hyphenator_);
  if (!s->list_.is() || !s->speller_.is() || !s->hyphenator_.is() || !s->possible_.is()) {
    error = "the linguistic services could not be made";
    return nullptr;
  }
  s->speller_->setDictionaryList(s->list_);
  s->hyphenator_->setDictionaryList(s->list_);
  std::string dir = dataDir.empty() ? std::string(".") : dataDir;
  if (dir.back() != '/') dir += '/';
  s->hyphenationFile_ = dir + files->hyphenation;
  s->maxLeading_ = maxLeading;
  // Checking and hyphenating change no option: the user's configuration is
  // written only when the pipe activates the personal dictionary.
  s->host_.SetSaveRegistry(false);
  if (!s->speller_->hasLocale(s->locale_)) {
    error = "no usable spelling data for " + tag + " in " + dir;
    return nullptr;
  }
  return s;
}

Speller::Verdict ServiceSpeller::check(const std::string& word, bool withProposals) {
  Speller::Verdict v;
  const HqString text = StringToHqString(word);
  KOB_Wrapper& engine = KOB_Wrapper::GetOrCreate();
  engine.ResetCheckFailed();
  if (speller_->isValid(text, locale_)) {
    if (engine.LastCheckFailed()) {
      v.kind = Speller::Kind::kFailure;
      v.failure = "checking the word failed: class " + std::to_string(engine.LastResult());
    }
    return v;
  }
  XSpellAlternativesRef answer = speller_->spell(text, locale_);
  if (!answer.is()) return v;
  v.kind = answer->getFailureType() == 3 ? Speller::Kind::kCapitalisation : Speller::Kind::kWrong;
  if (!withProposals) return v;
  for (const HqString& proposal : answer->getAlternatives()) {
    const std::string p = HqStringToString(proposal);
    if (!p.empty() && std::find(v.proposals.begin(), v.proposals.end(), p) == v.proposals.end())
      v.proposals.push_back(p);
  }
  return v;
}

Speller::Breaks ServiceSpeller::hyphenate(const std::string& word) {
  Speller::Breaks b;
  if (word.size() > 64) {
    b.kind = Speller::Breaks::Kind::kFailure;
    b.failure = "longer than 64 letters";
    return b;
  }
  const HqString text = StringToHqString(word);
  KOB_Wrapper& engine = KOB_Wrapper::GetOrCreate();
  if (maxLeading_ >= 0) {
    XHyphenatedWordRef h =
        hyphenator_->hyphenate(text, locale_, static_cast<int16_t>(std::min(maxLeading_, 32767)));
    if (!h.is()) return b;
    if (h->getAlternativeSpelling().is()) {
      b.changed = HqStringToString(h->getHyphenatedWord());
      SetBreak(b.changedMask, h->getHyphenPos());
    } else {
      SetBreak(b.mask, h->getHyphenationPos());
    }
    return b;
  }
  XPossibleHyphensRef p = possible_->createPossibleHyphens(text, locale_);
  if (!p.is()) {
    if (engine.LastResult() == lingu::kPrBadCall) b.kind = Speller::Breaks::Kind::kUnavailable;
    return b;
  }
  const std::string marked = HqStringToString(p->getPossibleHyphens());
  std::string plain;
  HyphenMask marks{};
  for (char c : marked) {
    if (c == '=') {
      SetBreak(marks, static_cast<int>(plain.size()) - 1);
    } else {
      plain.push_back(c);
    }
  }
  if (plain != word) {
    b.changed = plain;
    b.changedMask = marks;
  } else {
    b.mask = marks;
  }
  return b;
}

XDictionaryRef ServiceSpeller::personalDictionary() {
  if (personal_.is()) return personal_;
  personal_ = list_->getDictionaryByName(kPersonalName);
  host_.SetSaveRegistry(true);
  if (personal_.is()) {
    personal_->setActive(true);
    return personal_;
  }
  HqDirEntry directory(host_.settings().userDictDir);
  directory.ToAbs();
  if (!MakeDirectories(directory.GetFull())) {
    std::fprintf(stderr, "lingu: cannot make the directory %s\n", directory.GetFull().c_str());
    return nullptr;
  }
  const HqDirEntry file = directory + HqStringToString(kPersonalName);
  HqUrlObject url;
  url.SetQualifiedURL(file.GetFull());
  XDictionarySupplierRef supplier(list_);
  personal_ = supplier->createDictionary(kPersonalName, CreateLocale(kLanguageNone), DictionaryType_POSITIVE,
                                         StringToHqString(url.GetMainURL()));
  if (!personal_.is()) {
    std::fprintf(stderr, "lingu: cannot write %s\n", file.GetFull().c_str());
    return nullptr;
  }
  list_->addDictionary(personal_);
  personal_->setActive(true);
  return personal_;
}

bool ServiceSpeller::accept(const std::string& word, bool personal) {
  XDictionaryRef d = personal ? personalDictionary() : list_->getDictionaryByName(u"IgnoreAllList");
  if (!d.is()) return false;
  const HqString text = StringToHqString(word);
  if (d->getEntry(text).is()) return true;
  if (!XDictionary1Ref(d)->add(text, false, HqString(), kLanguageNone)) {
    std::fprintf(stderr, "lingu: %s did not take %s\n", HqStringToString(d->getName()).c_str(), word.c_str());
    return false;
  }
  return true;
}

bool ServiceSpeller::store() {
  if (!personal_.is()) return true;
  XStorableRef storable(personal_);
  if (!storable.is()) return false;
  storable->store();
  return true;
}

bool ServiceSpeller::finish() { return host_.finish(); }

}  // namespace lingu::host
