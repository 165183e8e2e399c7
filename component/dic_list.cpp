/*
 * Finds, lists and searches the user dictionaries. The constructor scans two directories and then
 * appends the ignore list; addDictionary and removeDictionary keep three parallel vectors in step
 * and register or unregister the list as a listener. A lookup walks these vectors in list order,
 * and a dictionary that is disposed of leaves the list through disposing. Methods call one another
 * with the shared mutex held, so that mutex must allow the same thread to lock it again.
 */
#include "component/dic_list.h"

#include <cstring>

#include "component/dictionary.h"
#include "component/dictionary_file.h"
#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "host/framework/application.h"
#include "host/tools/dir_entry.h"
#include "host/tools/stream.h"
#include "host/tools/url.h"

namespace {

ClassDescription dicListClass;

// A kind that is neither negative nor mixed counts as positive.
DictionaryType typeOfKind(uint8_t kind) {
  return kind == dicfile::kKindNegative ? DictionaryType_NEGATIVE
         : kind == dicfile::kKindMixed  ? DictionaryType_MIXED
                                        : DictionaryType_POSITIVE;
}

// Without a dictionary or a settings manager nothing is added. Each field goes through
// AddWordsToDic, so a name of two words becomes two entries rather than one phrase.
void AddUserData(const XDictionaryRef& dictionary) {
  WmqIniManager* ini = WmqIniManager::Get();
  if (!dictionary.is() || ini == nullptr) return;
  const International international = Application::GetAppInternational();
  AddWordsToDic(international, dictionary, StringToHqString(ini->GetUserFullName()));
  for (int token : {0, 1, 4, 5, 6, 10})
    AddWordsToDic(international, dictionary, StringToHqString(ini->GetAddressToken(token)));
}

}  // namespace

// The outputs are written only on success, so a caller may preset them and rely on those values
// after false, as searchForDictionaries does. Only the header is read here, not the words.
bool GetDicInfo(const String& path, int16_t& language, uint8_t& kind) {
  HqGuard guard(GetLinguMutex());
  const HqDirEntry entry(path);
  if (International().Lower(entry.GetExtension('.')) != "dic") return false;
  if (!entry.IsRegularFile()) return false;
  ZqFileStream stream(entry.GetFull(), ZqFileStream::kRead);
  if (!stream.IsOpen() || stream.GetError() != 0) return false;
  char header[11];
  // A file shorter than the 11 header bytes is refused before anything is parsed.
  if (stream.Read(header, sizeof header) != sizeof header) return false;
  dicfile::Header h;
  if (!dicfile::ParseHeader(std::string(header, sizeof header), h)) return false;
  language = h.language;
  kind = h.kind;
  return true;
}

void AddWordsToDic(const International& international, const XDictionaryRef& dictionary,
                   const HqString& text) {
  if (!dictionary.is()) return;
  // The dot is left out of the delimiters so that abbreviations such as "e.g." stay one word.
  String delimiters;
  for (const char* d = pDefWordDelim; *d != 0; ++d)
    if (*d != '.') delimiters.push_back(*d);
  const String bytes = HqStringToString(text);
  size_t at = 0;
  // Each round skips delimiters to a word's start and then looks for its end. With the blank as a
  // delimiter, "Ann  Lee" gives 0 to 3, then 5 to 8, where the missing end is replaced by the
  // text's length. Trailing delimiters end the loop through npos.
  while (at < bytes.size()) {
    at = bytes.find_first_not_of(delimiters, at);
    if (at == String::npos) break;
    size_t end = bytes.find_first_of(delimiters, at);
    if (end == String::npos) end = bytes.size();
    const String word = bytes.substr(at, end - at);
    at = end;
    if (international.IsStringType(word, 2)) continue;
    // The words go in as correct ones, without a replacement and tied to no language.
    dictionary->add(StringToHqString(word), false, HqString(), CreateLocale(kLanguageNone));
  }
}

DicList::DicList() : listListeners_(GetLinguMutex()) {
  HqGuard guard(GetLinguMutex());
  // addDictionary makes counted references to this object while it is still being built. Without
  // the hold, releasing the last of them could destroy the list inside its own constructor.
  holdDuringConstruction();
  dictionaries_.reserve(16);
  parts_.reserve(16);
  if (WmqIniManager* ini = WmqIniManager::Get()) {
    // The user's directory comes first, so its file wins over one of the same name in the shared
    // directory and is also searched earlier.
    searchForDictionaries(ini->Get(kPathUserDict, 0xFFFF));
    searchForDictionaries(ini->Get(kPathSharedDict, 0xFFFF));
  }
  XDictionaryRef ignoreAll =
      createDictionary(kIgnoreAllList, CreateLocale(kLanguageNone), DictionaryType_POSITIVE, u"");
  // The words are added and the dictionary is activated before it joins the list. The list is not
  // yet its listener then, so this filling sends it no events.
  if (ignoreAll.is()) {
    AddUserData(ignoreAll);
    ignoreAll->setActive(true);
    addDictionary(ignoreAll);
  }
  endConstructionHold();
}

bool DicList::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XDictionaryList::getQid()) return AnswerPart<XDictionaryList>(this, out);
  if (id == XDictionarySupplier::getQid()) return AnswerPart<XDictionarySupplier>(this, out);
  // A request for the plain event listener is answered with the dictionary listener part, the same
  // one that addDictionary registers.
  if (id == kQidEventListener) return AnswerPart<XDictionaryEventListener>(this, out);
  if (id == XDictionaryEventListener::getQid()) return AnswerPart<XDictionaryEventListener>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

// An empty path or one that cannot be made absolute adds nothing. Files that do not qualify are
// passed over singly, so one bad file does not stop the scan.
void DicList::searchForDictionaries(const String& directory) {
  HqGuard guard(GetLinguMutex());
  if (directory.empty()) return;
  HqDirEntry dir(directory, 0);
  if (!dir.ToAbs()) return;
  const Dir listing(dir);
  const International international = Application::GetAppInternational();
  for (size_t i = 0; i < listing.Count(); ++i) {
    const HqDirEntry& entry = listing[i];
    const String name = entry.GetName(0);
    int16_t language = kLanguageNone;
    uint8_t kind = dicfile::kKindPositive;
    // When the header probe fails, the extension alone decides: "dcn" is negative, "dcp" keeps the
    // positive preset, and both keep kLanguageNone. A ".dic" file with a bad header matches
    // neither and is skipped.
    if (!GetDicInfo(entry.GetFull(), language, kind)) {
      const size_t dot = name.find('.');
      const String extension = international.Lower(dot == String::npos ? name : name.substr(dot + 1));
      if (extension == "dcn") kind = dicfile::kKindNegative;
      else if (extension != "dcp") continue;
    }
    const String lowerName = international.Lower(name);
    bool listed = false;
    // The comparison covers the whole list, including what an earlier call found in another
    // directory: once "Mine.dic" is listed, "mine.dic" is not added.
    for (const XDictionaryRef& d : dictionaries_)
      if (international.Lower(HqStringToString(d->getName())) == lowerName) listed = true;
    if (listed) continue;
    HqUrlObject url;
    url.SetProtocol(HqUrlObject::kProtocolFile);
    if (!url.SetQualifiedURL(dir.GetFull() + HqDirEntry::GetAccessDelimiter() + name)) continue;
    XDictionaryRef dictionary(static_cast<XDictionary*>(
        new DictionaryVek(StringToHqString(name), language, typeOfKind(kind), url.GetMainURL())));
    // Unlike the ignore list, a dictionary found here is listed without being activated.
    addDictionary(dictionary);
  }
}

int16_t DicList::getCount() {
  HqGuard guard(GetLinguMutex());
  return static_cast<int16_t>(dictionaries_.size());
}

// The result is a copy of the list, so a caller can walk it while dictionaries are added or
// removed.
Sequence<XDictionaryRef> DicList::getDictionaries() {
  HqGuard guard(GetLinguMutex());
  return Sequence<XDictionaryRef>(dictionaries_.begin(), dictionaries_.end());
}

// The name must match exactly, case included, unlike the duplicate test in searchForDictionaries.
// The first match in list order wins, and null means none.
XDictionaryRef DicList::getDictionaryByName(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  for (const XDictionaryRef& d : dictionaries_)
    if (d->getName() == name) return d;
  return nullptr;
}

bool DicList::addDictionary(const XDictionaryRef& dictionary) {
  HqGuard guard(GetLinguMutex());
  if (!dictionary.is()) return false;
  // The three vectors must grow together, because findEntry and removeDictionary use one index for
  // all of them. The plain pointer in own_ holds no reference; the one in dictionaries_ at the
  // same position keeps its object alive.
  dictionaries_.push_back(dictionary);
  parts_.push_back(XDictionary1Ref(dictionary));
  own_.push_back(dynamic_cast<DictionaryVek*>(dictionary.get()));
  // The list registers twice: for changes in the dictionary, and, where the dictionary is also a
  // component, for its end, which arrives in disposing.
  XDictionaryEventListenerRef self(static_cast<XDictionaryEventListener*>(this));
  dictionary->addDictionaryEventListener(self);
  XComponentRef component(dictionary);
  if (component.is()) component->addEventListener(XEventListenerRef(self));
  return true;
}

// Compares object identity, not names. The position holds only until the list next changes; -1
// means not listed.
long DicList::getDicPos(const XDictionaryRef& dictionary) {
  HqGuard guard(GetLinguMutex());
  for (size_t i = 0; i < dictionaries_.size(); ++i)
    if (HqSameObject(dictionaries_[i], dictionary)) return static_cast<long>(i);
  return -1;
}

bool DicList::removeDictionary(const XDictionaryRef& dictionary) {
  HqGuard guard(GetLinguMutex());
  const long position = getDicPos(dictionary);
  if (position < 0) return false;
  // This reference keeps the dictionary alive through the calls below, even if the list drops its
  // own.
  XDictionaryRef d = dictionaries_[static_cast<size_t>(position)];
  // Deactivation comes before the list unregisters, so the list can still receive an event that it
  // causes.
  d->setActive(false);
  XDictionaryEventListenerRef self(static_cast<XDictionaryEventListener*>(this));
  d->removeDictionaryEventListener(self);
  XComponentRef component(d);
  if (component.is()) component->removeEventListener(XEventListenerRef(self));
  // The deactivation above may have changed the list; find it again.
  const long now = getDicPos(d);
  // If the dictionary has already gone from the list, nothing is erased and the call still
  // succeeds. Otherwise all three vectors lose the same position.
  if (now >= 0) {
    dictionaries_.erase(dictionaries_.begin() + now);
    parts_.erase(parts_.begin() + now);
    own_.erase(own_.begin() + now);
  }
  return true;
}

XDictionaryEntryRef DicList::findEntry(const HqString& word, int16_t language, DictionaryType wanted) {
  HqGuard guard(GetLinguMutex());
  // By position, each dictionary held while it is asked: a dictionary's
  // answer may change the list.
  for (size_t i = 0; i < parts_.size(); ++i) {
    // An own dictionary that is not to be searched for this language and type is skipped cheaply.
    // For others the pointer is null and EntryIfMatching is asked directly.
    if (own_[i] != nullptr && !own_[i]->searchedFor(language, wanted)) continue;
    const XDictionary1Ref dic = parts_[i];
    XDictionaryEntryRef entry = EntryIfMatching(dic, word, language, wanted);
    if (entry.is()) return entry;
  }
  return nullptr;
}

void DicList::deactivateAllDicts() {
  HqGuard guard(GetLinguMutex());
  // The loop runs over the copy from getDictionaries, because a deactivation may change the list
  // and would upset iterators into dictionaries_.
  for (const XDictionaryRef& d : getDictionaries()) d->setActive(false);
}

// The source may be a listener of the list or one of its dictionaries, so both are tried.
// removeDictionary just returns false for a dictionary that is not listed.
void DicList::disposing(const EventObject& event) {
  HqGuard guard(GetLinguMutex());
  listListeners_.removeInterface(event.Source);
  XDictionaryRef dictionary(event.Source);
  if (dictionary.is()) removeDictionary(dictionary);
}

// The new dictionary is only returned, not listed; the caller passes it to addDictionary, as the
// constructor does. The locale is reduced to a 16-bit language id.
XDictionaryRef DicList::createDictionary(const HqString& name, const Locale& locale,
                                         DictionaryType type, const HqString& url) {
  HqGuard guard(GetLinguMutex());
  return XDictionaryRef(static_cast<XDictionary*>(new DictionaryVek(
      name, static_cast<int16_t>(LocaleToLanguage(locale)), type, HqStringToString(url))));
}

HqString DicList::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool DicList::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> DicList::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

// Static so that registration and the factory below can name the services without making a list,
// which would scan the directories.
Sequence<HqString> DicList::getSupportedServiceNames_Static() {
  HqGuard guard(GetLinguMutex());
  return {HqString(kServiceName)};
}

Sequence<XTypeClassRef> DicList::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef DicList::getStaticIdlClass() {
  return GetStaticIdlClass(dicListClass, "quelmar.lingu.DictionaryList",
                           {ReflectionOf<XDictionaryList>("XDictionaryList"),
                            ReflectionOf<XServiceInfo>("XServiceInfo"),
                            ReflectionOf<XDictionarySupplier>("XDictionarySupplier"),
                            ReflectionOf<XDictionaryEventListener>("XDictionaryEventListener")});
}

// Each call builds a new list, with its own directory scan and ignore list.
XInterfaceRef DicList_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XDictionaryList*>(new DicList()));
}

bool DicList_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, DicList::kImplementationName,
                              DicList::getSupportedServiceNames_Static());
}

// The factory and DicList_writeRegEntry use the same name constant and service list, so what is
// registered matches what is offered here.
XInterfaceIfc DicList_getFactory(const char16_t* implementationName,
                                 const XMultiServiceFactoryIfc* serviceManager,
                                 const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, DicList::kImplementationName,
                           DicList_CreateInstance, DicList::getSupportedServiceNames_Static(),
                           false);
}
