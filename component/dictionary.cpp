/*
 * Keeps a word list sorted in two parallel vectors, one of entries and one of their words, so that
 * a binary search can compare words without calling the entries. Methods that need the entries
 * load the file first if notYetRead_ is set; changes set modified_, and store clears it once the
 * file is written. Each change is made before its event goes to the dictionary listeners, which
 * therefore see the new state. Public methods call one another while holding the one component
 * lock, so that lock has to allow nested entry by the same thread.
 */
#include "component/dictionary.h"

#include <algorithm>

#include "component/dic_entry.h"
#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "host/framework/medium.h"
#include "host/runtime/services.h"
#include "host/tools/dir_entry.h"
#include "host/tools/url.h"

namespace {

ClassDescription dictionaryClass;

String pathOfLocation(const String& location) {
  HqUrlObject url;
  url.SetURL(location, true);
  return url.PathToFileName();
}

}  // namespace

DictionaryVek::DictionaryVek()
    : dictionaryListeners_(GetLinguMutex()), eventListeners_(GetLinguMutex()) {
  // Registering with the desktop hands out references to an object that nobody owns yet; without
  // the hold, releasing the last of them would destroy it inside its own constructor.
  holdDuringConstruction();
  listenToDesktop();
  endConstructionHold();
}

DictionaryVek::DictionaryVek(const HqString& name, int16_t language, DictionaryType type,
                             const String& location)
    : dictionaryListeners_(GetLinguMutex()),
      eventListeners_(GetLinguMutex()),
      name_(name),
      location_(location),
      type_(type),
      language_(language),
      notYetRead_(true) {
  holdDuringConstruction();
  listenToDesktop();
  if (location_.empty()) {
    notYetRead_ = false;
  } else {
    const String path = pathOfLocation(location_);
    // A missing file is created now and there is nothing left to read. A file that exists, or a
    // location that yields no path, leaves notYetRead_ set, so reading waits for the first need.
    if (!path.empty() && !HqDirEntry(path).Exists()) {
      saveEntries(location_);
      notYetRead_ = false;
    }
  }
  // Tested after the file may have been created, since the answer comes from trying to open the
  // location for writing. It is kept in readOnly_ and not tested again at each change.
  readOnly_ = isReadonly_Impl();
  endConstructionHold();
}

DictionaryVek::~DictionaryVek() {
  HqGuard guard(GetLinguMutex());
  if (modified_ && !disposed_) {
    holdDuringConstruction();  // store() may hand out references to us
    store();
    endConstructionHold();
  }
}

void DictionaryVek::listenToDesktop() {
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (!manager.is()) return;
  desktop_ = XComponentRef(manager->createInstance(u"com.zel.vorn.frame.Desktop"));
  if (desktop_.is()) desktop_->addEventListener(XEventListenerRef(static_cast<XEventListener*>(this)));
}

// The object has several interface bases, each with its own address, so every id must be answered
// with its matching part. Ids not listed here go to the weak object base.
bool DictionaryVek::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XDictionary::getQid()) return AnswerPart<XDictionary>(this, out);
  if (id == XDictionary1::getQid()) return AnswerPart<XDictionary1>(this, out);
  if (id == XDictionaryEntrySupplier::getQid()) return AnswerPart<XDictionaryEntrySupplier>(this, out);
  if (id == kQidDictionaryAlias) return AnswerPart<XDictionary>(this, out);
  if (id == XStorable::getQid()) return AnswerPart<XStorable>(this, out);
  if (id == kQidComponent) return AnswerPart<XComponent>(this, out);
  if (id == kQidEventListener) return AnswerPart<XEventListener>(this, out);
  if (id == kQidServiceInfo) return AnswerPart<XServiceInfo>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

void DictionaryVek::readEntriesFirst() {
  if (notYetRead_) loadEntries(location_);
}

// Runs with the lock held, so listeners are called inside the change that caused the event.
// Callers must have finished updating vectors, counts and marks by then, because a listener may
// query the dictionary at once. The entry is null for events that concern the whole dictionary.
void DictionaryVek::launchEvent(int16_t flag, const XDictionaryEntryRef& entry) {
  HqGuard guard(GetLinguMutex());
  DictionaryEvent event;
  event.Source = XInterfaceRef(static_cast<XDictionary1*>(this));
  event.nEvent = flag;
  event.xDictionaryEntry = entry;
  HqListenerIterator it(dictionaryListeners_);
  while (it.hasMoreElements()) {
    XDictionaryEventListenerRef listener(it.next());
    if (listener.is()) listener->processDictionaryEvent(event);
  }
}

// Names, kind, language, activation

HqString DictionaryVek::getName() {
  HqGuard guard(GetLinguMutex());
  return name_;
}

// The file header has a language and a kind but no name, and a rename leaves modified_ alone.
void DictionaryVek::setName(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  if (name == name_) return;
  name_ = name;
  launchEvent(DictionaryEventFlags_CHG_NAME, nullptr);
}

DictionaryType DictionaryVek::getDictionaryType() {
  HqGuard guard(GetLinguMutex());
  return type_;
}

bool DictionaryVek::isActive() {
  HqGuard guard(GetLinguMutex());
  return active_;
}

// Both vectors and both counts go together, as an index or count left over would no longer match.
// notYetRead_ is left to the caller, who knows whether a file can supply the entries again.
void DictionaryVek::dropEntries() {
  entries_.clear();
  words_.clear();
  positiveCount_ = negativeCount_ = 0;
}

void DictionaryVek::setActive(bool active) {
  HqGuard guard(GetLinguMutex());
  if (active == active_) return;
  active_ = active;
  if (!active) {
    const bool heldEntries = !entries_.empty();
    // Must come before the entries are dropped. store leaves modified_ set if it fails or may not
    // write, and the test below relies on that to tell whether the file holds everything.
    if (modified_) store();
    // Entries that no file holds stay in memory: those of a dictionary
    // without a file and those whose store failed. The others are read
    // again from the file when next needed.
    if (hasLocation() && !modified_) {
      const bool wasUnread = notYetRead_;
      dropEntries();
      // Entries that were held must be read again, and a file not yet read stays unread. If the
      // file was read and found empty, both are false and it is not read a second time.
      notYetRead_ = heldEntries || wasUnread;
    }
  }
  launchEvent(active ? DictionaryEventFlags_ACTIVATE_DIC : DictionaryEventFlags_DEACTIVATE_DIC,
              nullptr);
}

int16_t DictionaryVek::getLanguage() {
  HqGuard guard(GetLinguMutex());
  return language_;
}

void DictionaryVek::setLanguage(int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (readOnly_ || language == language_) return;
  language_ = language;
  modified_ = true;
  launchEvent(DictionaryEventFlags_CHG_LANGUAGE, nullptr);
}

Locale DictionaryVek::getLocale() {
  HqGuard guard(GetLinguMutex());
  return CreateLocale(static_cast<uint16_t>(language_));
}

void DictionaryVek::setLocale(const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  setLanguage(static_cast<int16_t>(LocaleToLanguage(locale)));
}

// Entries

int16_t DictionaryVek::getCount() {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  return static_cast<int16_t>(entries_.size());
}

bool DictionaryVek::hasPositiveEntries() {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  return positiveCount_ > 0;
}

bool DictionaryVek::hasNegativeEntries() {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  return negativeCount_ > 0;
}

bool DictionaryVek::isFull() {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  return entries_.size() >= static_cast<size_t>(kMaxDictionaryEntries);
}

// A trailing stop is ignored here, unlike in adding and removing: "etc" finds "etc." and the
// reverse. If both are present, the one the binary search meets first is returned.
XDictionaryEntryRef DictionaryVek::getEntry(const HqString& word) {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  long position = 0;
  if (!seekEntry(word, &position, true)) return nullptr;
  return entries_[static_cast<size_t>(position)];
}

Sequence<XDictionaryEntryRef> DictionaryVek::getEntries() {
  HqGuard guard(GetLinguMutex());
  readEntriesFirst();
  return Sequence<XDictionaryEntryRef>(entries_.begin(), entries_.end());
}

int DictionaryVek::cmpDicEntry(const HqString& word1, const HqString& word2,
                               bool ignoreTrailingStop) {
  // Most compares of a search end at the first letters that differ, with
  // no mark before them: walked plainly. A place short of both words' last
  // letters is inside them whether or not a trailing stop is ignored.
  const size_t shorter = std::min(word1.size(), word2.size());
  // "cat" and "cow" stop at index 1, short of the last letter, and give 'a' - 'o' = -14 at once.
  // Where a '=' is met, as in "co=op" against "coop", or the difference lies at the last letter of
  // the shorter word, the full walk below decides.
  size_t same = 0;
  while (same + 1 < shorter && word1[same] == word2[same] && word1[same] != u'=') ++same;
  if (same + 1 < shorter && word1[same] != u'=' && word2[same] != u'=')
    return static_cast<int>(word1[same]) - static_cast<int>(word2[same]);
  // Signed lengths, as they are reduced for the stop and subtracted at the end. The size test
  // keeps an empty word from being indexed at -1.
  long length1 = static_cast<long>(word1.size());
  long length2 = static_cast<long>(word2.size());
  if (ignoreTrailingStop) {
    if (length1 > 0 && word1[length1 - 1] == u'.') --length1;
    if (length2 > 0 && word2[length2 - 1] == u'.') --length2;
  }
  long pos1 = 0, pos2 = 0, marks1 = 0, marks2 = 0;
  while (pos1 < length1 && pos2 < length2) {
    while (pos1 < length1 && word1[pos1] == u'=') {
      ++pos1;
      ++marks1;
    }
    while (pos2 < length2 && word2[pos2] == u'=') {
      ++pos2;
      ++marks2;
    }
    if (pos1 < length1 && pos2 < length2) {
      const int d = static_cast<int>(word1[pos1]) - static_cast<int>(word2[pos2]);
      if (d != 0) return d;
      ++pos1;
      ++pos2;
    }
  }
  // One word is used up; marks in the rest of the other must still be counted, or they would pass
  // for letters in the length difference.
  for (; pos1 < length1; ++pos1)
    if (word1[pos1] == u'=') ++marks1;
  for (; pos2 < length2; ++pos2)
    if (word2[pos2] == u'=') ++marks2;
  // All letters walked were equal, so the word with fewer counted letters comes first. "co=op" and
  // "coop" give (5 - 1) - (4 - 0) = 0 and are the same word.
  return static_cast<int>((length1 - marks1) - (length2 - marks2));
}

// Binary search over words_; getCount loads the file first if needed, and an empty dictionary
// gives hi = -1 and no loop. When the word is absent, lo is the place that keeps the order:
// seeking "bee" in "ant", "cat" moves lo to 1, then hi to 0, and stores 1.
bool DictionaryVek::seekEntry(const HqString& word, long* position, bool ignoreTrailingStop) {
  HqGuard guard(GetLinguMutex());
  long lo = 0, hi = static_cast<long>(getCount()) - 1;
  while (lo <= hi) {
    const long mid = (lo + hi) / 2;
    const int c = cmpDicEntry(words_[static_cast<size_t>(mid)], word, ignoreTrailingStop);
    if (c == 0) {
      if (position != nullptr) *position = mid;
      return true;
    }
    if (c > 0) hi = mid - 1;
    else lo = mid + 1;
  }
  if (position != nullptr) *position = lo;
  return false;
}

bool DictionaryVek::isSorted() {
  for (size_t i = 1; i < words_.size(); ++i)
    if (cmpDicEntry(words_[i - 1], words_[i], false) > 0) return false;
  return true;
}

// The one place where entries go in, for callers and for loading alike; loading skips the
// read-only test and the event. Since isFull and seekEntry read the file when notYetRead_ is set,
// a loader must have cleared that mark before adding, or it would start another load. False means
// null, read-only, full, a wrong sign for the kind, or a duplicate; a mixed dictionary takes both
// signs.
bool DictionaryVek::addEntry_Impl(const XDictionaryEntryRef& entry, bool loading) {
  HqGuard guard(GetLinguMutex());
  if (!entry.is()) return false;
  if (!loading && readOnly_) return false;
  const bool negative = entry->isNegative();
  if (isFull()) return false;
  if (type_ == DictionaryType_POSITIVE && negative) return false;
  if (type_ == DictionaryType_NEGATIVE && !negative) return false;
  long position = 0;
  HqString word = entry->getDictionaryWord();
  // Marks do not make a word different, but a final stop does: "co=op" is refused beside "coop",
  // while "etc." may stand beside "etc".
  if (seekEntry(word, &position, false)) return false;
  // Grows by at least 32 places and doubles from 32 entries on: 0 gives 32, 10 gives 42, 100 gives
  // 200. Both vectors get their room before either insert, so an allocation failure here leaves
  // them in step.
  if (entries_.capacity() <= entries_.size()) {
    const size_t room = std::max(2 * entries_.size(), entries_.size() + 32);
    entries_.reserve(room);
    words_.reserve(room);
  }
  entries_.insert(entries_.begin() + position, entry);
  words_.insert(words_.begin() + position, std::move(word));
  ++(negative ? negativeCount_ : positiveCount_);
  modified_ = true;
  if (!loading) launchEvent(DictionaryEventFlags_ADD_ENTRY, entry);
  return true;
}

bool DictionaryVek::addEntry(const XDictionaryEntryRef& entry) {
  HqGuard guard(GetLinguMutex());
  if (readOnly_) return false;
  readEntriesFirst();
  return addEntry_Impl(entry, false);
}

// The entries need no explicit read here: addEntry_Impl brings them in through isFull before it
// looks for the word's place.
bool DictionaryVek::add(const HqString& word, bool negative, const HqString& replacement,
                        int16_t language) {
  HqGuard guard(GetLinguMutex());
  if (readOnly_) return false;
  XDictionaryEntryRef entry(new DicEntry(word, negative, replacement, language));
  return addEntry_Impl(entry, false);
}

bool DictionaryVek::add(const HqString& word, bool negative, const HqString& replacement,
                        const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return add(word, negative, replacement, static_cast<int16_t>(LocaleToLanguage(locale)));
}

bool DictionaryVek::remove(const HqString& word) {
  HqGuard guard(GetLinguMutex());
  if (readOnly_) return false;
  readEntriesFirst();
  long position = 0;
  if (!seekEntry(word, &position, false)) return false;
  // Held in a local reference because the erase below drops the vector's own, and both the count
  // and the event still need the entry.
  XDictionaryEntryRef entry = entries_[static_cast<size_t>(position)];
  --(entry->isNegative() ? negativeCount_ : positiveCount_);
  entries_.erase(entries_.begin() + position);
  words_.erase(words_.begin() + position);
  modified_ = true;
  launchEvent(DictionaryEventFlags_DEL_ENTRY, entry);
  return true;
}

void DictionaryVek::clear() {
  HqGuard guard(GetLinguMutex());
  if (readOnly_) return;
  // Read first to learn whether there is anything to clear: an empty dictionary is neither marked
  // modified nor announced.
  readEntriesFirst();
  if (entries_.empty()) return;
  // Swapping with empty vectors gives the memory back, which clear() on them would not promise;
  // room for 32 entries is then set aside again.
  std::vector<XDictionaryEntryRef>().swap(entries_);
  std::vector<HqString>().swap(words_);
  entries_.reserve(32);
  words_.reserve(32);
  positiveCount_ = negativeCount_ = 0;
  notYetRead_ = false;
  modified_ = true;
  launchEvent(DictionaryEventFlags_ENTRIES_CLEARED, nullptr);
}

bool DictionaryVek::addDictionaryEventListener(const XDictionaryEventListenerRef& listener) {
  HqGuard guard(GetLinguMutex());
  if (disposed_ || !listener.is()) return false;
  dictionaryListeners_.addInterface(XInterfaceRef(listener));
  return true;
}

bool DictionaryVek::removeDictionaryEventListener(const XDictionaryEventListenerRef& listener) {
  HqGuard guard(GetLinguMutex());
  if (!listener.is()) return false;
  const long before = dictionaryListeners_.getLength();
  return dictionaryListeners_.removeInterface(XInterfaceRef(listener)) != before;
}

XDictionaryEntryRef DictionaryVek::createDictionaryEntry(const HqString& word, bool negative,
                                                         const HqString& replacement,
                                                         const Locale& locale) {
  HqGuard guard(GetLinguMutex());
  return XDictionaryEntryRef(
      new DicEntry(word, negative, replacement, static_cast<int16_t>(LocaleToLanguage(locale))));
}

// Component and desktop

void DictionaryVek::dispose() {
  // disposed_ is set before the listeners are told, so one that tries to register again during its
  // call is refused. The reference to self keeps the object alive while they let go of theirs.
  HqGuard guard(GetLinguMutex());
  XInterfaceRef self(static_cast<XDictionary*>(this));
  disposed_ = true;
  EventObject event{self};
  dictionaryListeners_.disposeAndClear(event);
  eventListeners_.disposeAndClear(event);
}

void DictionaryVek::addEventListener(const XEventListenerRef& listener) {
  HqGuard guard(GetLinguMutex());
  if (disposed_ || !listener.is()) return;
  eventListeners_.addInterface(XInterfaceRef(listener));
}

void DictionaryVek::removeEventListener(const XEventListenerRef& listener) {
  HqGuard guard(GetLinguMutex());
  if (!listener.is()) return;
  eventListeners_.removeInterface(XInterfaceRef(listener));
}

void DictionaryVek::disposing(const EventObject& event) {
  HqGuard guard(GetLinguMutex());
  // Other sources are ignored, and so is a second call, since desktop_ is cleared below before the
  // listener is removed. The local reference keeps the desktop usable for that last call.
  if (!desktop_.is() || !HqSameObject(event.Source, desktop_)) return;
  XInterfaceRef self(static_cast<XDictionary*>(this));  // the desktop drops its reference
  if (modified_) store();
  XComponentRef desktop = desktop_;
  desktop_.clear();
  desktop->removeEventListener(XEventListenerRef(static_cast<XEventListener*>(this)));
}

// Storing

bool DictionaryVek::hasLocation() {
  HqGuard guard(GetLinguMutex());
  return !location_.empty();
}

HqString DictionaryVek::getLocation() {
  HqGuard guard(GetLinguMutex());
  return StringToHqString(location_);
}

bool DictionaryVek::isReadonly() {
  HqGuard guard(GetLinguMutex());
  return readOnly_;
}

// A location whose file was not read whole counts as read-only without a write test. The mark
// belongs to that location, so after storeAsURL to another place the write test decides again.
bool DictionaryVek::isReadonly_Impl() {
  HqGuard guard(GetLinguMutex());
  if (location_.empty()) return false;
  if (!damagedLocation_.empty() && damagedLocation_ == location_) return true;
  WmqMedium medium(location_, WmqMedium::kWriteTest);
  return medium.GetOutStream() == nullptr;
}

// modified_ is cleared on success alone, so a later store tries again and setActive keeps the
// entries in memory.
void DictionaryVek::store() {
  HqGuard guard(GetLinguMutex());
  if (modified_ && hasLocation() && !isReadonly()) {
    if (saveEntries(location_) == 0) modified_ = false;
  }
}

// The dictionary moves to the new location only once the file is written; after a failure the
// location and the marks are as before. readOnly_ is then worked out anew, as it described the old
// place.
void DictionaryVek::storeAsURL(const HqString& url, const Sequence<PropertyValue>&) {
  HqGuard guard(GetLinguMutex());
  const String location = HqStringToString(url);
  if (saveEntries(location) != 0) return;
  location_ = location;
  modified_ = false;
  readOnly_ = isReadonly_Impl();
}

// Writes a copy elsewhere: the location and modified_ stay, so the dictionary's own file still
// gets its changes later.
void DictionaryVek::storeToURL(const HqString& url, const Sequence<PropertyValue>&) {
  HqGuard guard(GetLinguMutex());
  saveEntries(HqStringToString(url));
}

// Service information and registration

HqString DictionaryVek::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

bool DictionaryVek::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> DictionaryVek::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> DictionaryVek::getSupportedServiceNames_Static() {
  HqGuard guard(GetLinguMutex());
  return {HqString(kServiceName)};
}

Sequence<XTypeClassRef> DictionaryVek::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

XTypeClassRef DictionaryVek::getStaticIdlClass() {
  return GetStaticIdlClass(dictionaryClass, "quelmar.lingu.DictionaryVek",
                           {ReflectionOf<XDictionary>("XDictionary"),
                            ReflectionOf<XDictionary1>("XDictionary1"),
                            ReflectionOf<XStorable>("XStorable"),
                            ReflectionOf<XDictionaryEntrySupplier>("XDictionaryEntrySupplier"),
                            ReflectionOf<XComponent>("XComponent"),
                            ReflectionOf<XEventListener>("XEventListener"),
                            ReflectionOf<XServiceInfo>("XServiceInfo")});
}

// Such a dictionary has no location, so store does nothing for it until storeAsURL gives it one.
XInterfaceRef DictionaryVek_CreateInstance(const XMultiServiceFactoryRef&) {
  return XInterfaceRef(static_cast<XDictionary1*>(new DictionaryVek()));
}

bool DictionaryVek_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, DictionaryVek::kImplementationName,
                              DictionaryVek::getSupportedServiceNames_Static());
}

XInterfaceIfc DictionaryVek_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager,
                                       const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, DictionaryVek::kImplementationName,
                           DictionaryVek_CreateInstance,
                           DictionaryVek::getSupportedServiceNames_Static(), true);
}
