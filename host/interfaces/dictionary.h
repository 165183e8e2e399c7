// The host's interfaces of user dictionaries, their entries and the list of
// dictionaries, with their event records.
#pragma once

#include <cstdint>

#include "host/runtime/events.h"
#include "host/runtime/interface.h"
#include "host/runtime/locale.h"
#include "host/runtime/sequence.h"
#include "host/runtime/strings.h"

// Plain numbers, not flags: POSITIVE | NEGATIVE is 0 | 1 = 1, which is NEGATIVE and not MIXED. The
// fixed int16_t base lets a variable hold other values too, so a switch should not assume these
// three.
enum DictionaryType : int16_t {
  DictionaryType_POSITIVE = 0,
  DictionaryType_NEGATIVE = 1,
  DictionaryType_MIXED = 2,
};

// Has getters only, so through this interface an entry cannot be edited; a change means removing
// the word and adding another entry.
class XDictionaryEntry : public XInterface {
 public:
  // The number that queryInterface compares for equality. It must differ from those of other
  // interfaces, and code already built with the old value would no longer find the interface if it
  // changed.
  static Qid getQid() { return 0x110; }
  virtual HqString getDictionaryWord() = 0;
  virtual bool isNegative() = 0;
  virtual HqString getReplacementText() = 0;
  virtual Locale getReplacementLocale() = 0;
};
using XDictionaryEntryRef = Ref<XDictionaryEntry>;

// Flags of a dictionary event: exactly one per event.
enum : int16_t {
  DictionaryEventFlags_ADD_ENTRY = 1,
  DictionaryEventFlags_DEL_ENTRY = 2,
  DictionaryEventFlags_CHG_NAME = 4,
  DictionaryEventFlags_CHG_LANGUAGE = 8,
  DictionaryEventFlags_ENTRIES_CLEARED = 0x10,
  DictionaryEventFlags_ACTIVATE_DIC = 0x20,
  DictionaryEventFlags_DEACTIVATE_DIC = 0x40,
};

// The record handed to processDictionaryEvent; a sender fills in what applies and the rest keeps
// its defaults.
struct DictionaryEvent {
  XInterfaceRef Source;
  // Holds one DictionaryEventFlags value. The default 0 matches none of them, so an event left
  // unfilled is not mistaken for a real one.
  int16_t nEvent = 0;
  // Empty unless the sender sets it, so a listener should test is() before using the entry.
  XDictionaryEntryRef xDictionaryEntry;
};

// Being an XEventListener as well, a listener must also implement disposing, through which a
// source says that it is going away.
class XDictionaryEventListener : public XEventListener {
 public:
  static Qid getQid() { return 0x111; }
  virtual void processDictionaryEvent(const DictionaryEvent& event) = 0;
};
using XDictionaryEventListenerRef = Ref<XDictionaryEventListener>;

// The operations both dictionary interfaces share; the two differ in how
// they name the language.
class XDictionaryBase : public XInterface {
 public:
  // Implementations and callers share the order of these virtuals. One inserted here moves the
  // slots of those after it and of both derived interfaces, so everything built against this
  // header has to be rebuilt together.
  virtual HqString getName() = 0;
  virtual void setName(const HqString& name) = 0;
  virtual DictionaryType getDictionaryType() = 0;
  virtual void setActive(bool active) = 0;
  virtual bool isActive() = 0;
  // The int16_t result cannot express more than 32767 entries.
  virtual int16_t getCount() = 0;
  virtual bool hasPositiveEntries() = 0;
  virtual bool hasNegativeEntries() = 0;
  virtual XDictionaryEntryRef getEntry(const HqString& word) = 0;
  // Takes a finished entry, while the add of the derived interfaces takes its parts; both report
  // the outcome through the bool.
  virtual bool addEntry(const XDictionaryEntryRef& entry) = 0;
  // Identifies the entry by its word, not by the entry object.
  virtual bool remove(const HqString& word) = 0;
  virtual bool isFull() = 0;
  virtual Sequence<XDictionaryEntryRef> getEntries() = 0;
  virtual void clear() = 0;
  virtual bool addDictionaryEventListener(const XDictionaryEventListenerRef& listener) = 0;
  virtual bool removeDictionaryEventListener(const XDictionaryEventListenerRef& listener) = 0;
};

// The language as a number.
class XDictionary1 : public XDictionaryBase {
 public:
  // XDictionaryBase declares no number of its own, so a dictionary is queried as this interface or
  // as XDictionary. A class that implements both has two XDictionaryBase parts: one getName serves
  // both, but a cast to the base must say which path it takes.
  static Qid getQid() { return 0x112; }
  // A language number above 0x7fff shows up negative here; convert both sides the same way before
  // comparing.
  virtual int16_t getLanguage() = 0;
  virtual void setLanguage(int16_t language) = 0;
  virtual bool add(const HqString& word, bool negative, const HqString& replacement,
                   int16_t language) = 0;
};
using XDictionary1Ref = Ref<XDictionary1>;

// The language as a Locale.
class XDictionary : public XDictionaryBase {
 public:
  static Qid getQid() { return 0x113; }
  virtual Locale getLocale() = 0;
  virtual void setLocale(const Locale& locale) = 0;
  virtual bool add(const HqString& word, bool negative, const HqString& replacement,
                   const Locale& locale) = 0;
};
using XDictionaryRef = Ref<XDictionary>;

class XDictionaryEntrySupplier : public XInterface {
 public:
  static Qid getQid() { return 0x114; }
  virtual XDictionaryEntryRef createDictionaryEntry(const HqString& word, bool negative,
                                                    const HqString& replacement,
                                                    const Locale& locale) = 0;
};
using XDictionaryEntrySupplierRef = Ref<XDictionaryEntrySupplier>;

class XStorable : public XInterface {
 public:
  // A separate interface: a dictionary reference has to be queried for it, as XDictionary does not
  // derive from it.
  static Qid getQid() { return 0x115; }
  virtual bool hasLocation() = 0;
  virtual HqString getLocation() = 0;
  virtual bool isReadonly() = 0;
  virtual void store() = 0;
  // Has the same parameters as storeToURL, so the compiler cannot notice when one is called in
  // place of the other.
  virtual void storeAsURL(const HqString& url, const Sequence<PropertyValue>& arguments) = 0;
  virtual void storeToURL(const HqString& url, const Sequence<PropertyValue>& arguments) = 0;
};
using XStorableRef = Ref<XStorable>;

// Flags of a list event: what a listener needs to know to tell whether
// words it found correct may have become wrong.
enum : int16_t {
  // Each value is a bit of its own, so several changes fit into one number: ADD_POS_ENTRY with
  // DEACTIVATE_NEG_DIC is 1 | 128 = 129. All eight together give 255, well within int16_t.
  DictionaryListEventFlags_ADD_POS_ENTRY = 1,
  DictionaryListEventFlags_DEL_POS_ENTRY = 2,
  DictionaryListEventFlags_ADD_NEG_ENTRY = 4,
  DictionaryListEventFlags_DEL_NEG_ENTRY = 8,
  DictionaryListEventFlags_ACTIVATE_POS_DIC = 16,
  DictionaryListEventFlags_DEACTIVATE_POS_DIC = 32,
  DictionaryListEventFlags_ACTIVATE_NEG_DIC = 64,
  DictionaryListEventFlags_DEACTIVATE_NEG_DIC = 128,
};

struct DictionaryListEvent {
  XInterfaceRef Source;
  // A combination of DictionaryListEventFlags: test it with &, not ==, since several bits may be
  // set.
  int16_t nCondensedEvent = 0;
  // These carry the other flag set, DictionaryEventFlags; the same number means different things
  // in the two, for example 4 is CHG_NAME there and ADD_NEG_ENTRY here.
  Sequence<DictionaryEvent> aRelatedEvents;
};

class XDictionaryListEventListener : public XEventListener {
 public:
  static Qid getQid() { return 0x116; }
  virtual void processDictionaryListEvent(const DictionaryListEvent& event) = 0;
};
using XDictionaryListEventListenerRef = Ref<XDictionaryListEventListener>;

class XDictionaryList : public XInterface {
 public:
  static Qid getQid() { return 0x117; }
  virtual int16_t getCount() = 0;
  virtual Sequence<XDictionaryRef> getDictionaries() = 0;
  virtual XDictionaryRef getDictionaryByName(const HqString& name) = 0;
  virtual bool addDictionary(const XDictionaryRef& dictionary) = 0;
  virtual bool removeDictionary(const XDictionaryRef& dictionary) = 0;
  // Takes list listeners; an XDictionaryEventListener is a different type and registers at a
  // single dictionary instead.
  virtual bool addDictionaryListEventListener(const XDictionaryListEventListenerRef& listener,
                                              bool receiveVerbose) = 0;
  virtual bool removeDictionaryListEventListener(const XDictionaryListEventListenerRef& listener) = 0;
  virtual int16_t beginCollectEvents() = 0;
  virtual int16_t endCollectEvents() = 0;
  virtual int16_t flushEvents() = 0;
};
using XDictionaryListRef = Ref<XDictionaryList>;

class XDictionarySupplier : public XInterface {
 public:
  static Qid getQid() { return 0x118; }
  // Name and url are both strings, first and last, so swapping them still compiles.
  virtual XDictionaryRef createDictionary(const HqString& name, const Locale& locale,
                                          DictionaryType type, const HqString& url) = 0;
};
using XDictionarySupplierRef = Ref<XDictionarySupplier>;
