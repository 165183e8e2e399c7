// The dictionary list service: the process's ordered list of user
// dictionaries. When made it finds the dictionary files of the two
// dictionary directories and makes the in-memory positive dictionary
// "IgnoreAllList" with the words of the user's name and address. It turns
// the events of its dictionaries into list events for its own listeners.
#pragma once

#include <vector>

#include "component/frame.h"
#include "host/interfaces/dictionary.h"
#include "host/runtime/listeners.h"
#include "host/tools/international.h"

class DictionaryVek;

class DicList : public XDictionaryList,
                public XDictionarySupplier,
                public XDictionaryEventListener,
                public XServiceInfo,
                public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.DictionaryList";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.DictionaryList";
  static constexpr const char16_t* kIgnoreAllList = u"IgnoreAllList";

  DicList();
  HQ_WEAK_OBJECT_FORWARDS;

  // XDictionaryList
  int16_t getCount() override;
  Sequence<XDictionaryRef> getDictionaries() override;
  XDictionaryRef getDictionaryByName(const HqString& name) override;
  bool addDictionary(const XDictionaryRef& dictionary) override;
  bool removeDictionary(const XDictionaryRef& dictionary) override;
  bool addDictionaryListEventListener(const XDictionaryListEventListenerRef& listener,
                                      bool receiveVerbose) override;
  bool removeDictionaryListEventListener(const XDictionaryListEventListenerRef& listener) override;
  int16_t beginCollectEvents() override;
  int16_t endCollectEvents() override;
  int16_t flushEvents() override;

  // XDictionaryEventListener
  void disposing(const EventObject& event) override;
  void processDictionaryEvent(const DictionaryEvent& event) override;

  // XDictionarySupplier
  XDictionaryRef createDictionary(const HqString& name, const Locale& locale, DictionaryType type,
                                  const HqString& url) override;

  // XServiceInfo
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  // The dictionaries of one directory, appended to the list; files whose
  // names match one already listed (ignoring case) are passed over.
  void searchForDictionaries(const String& directory);
  long getDicPos(const XDictionaryRef& dictionary);
  void deactivateAllDicts();

  // The first entry for `word` in an active dictionary of `language` (or of
  // every language) and of type `wanted`, in list order: what a search over
  // getDictionaries() finds, without copying the list or asking each
  // dictionary for its interface at every word.
  XDictionaryEntryRef findEntry(const HqString& word, int16_t language, DictionaryType wanted);

 protected:
  ~DicList() override = default;

 private:
  void sendEvent();

  HqListenerContainer listListeners_;
  std::vector<XDictionaryRef> dictionaries_;
  // Each dictionary's XDictionary1 part (null when it has none), at the
  // same position as in dictionaries_.
  std::vector<XDictionary1Ref> parts_;
  // The component's own dictionaries among them (null for others), whose
  // state the search reads without a call through their interfaces.
  std::vector<DictionaryVek*> own_;
  Sequence<DictionaryEvent> collectedEvents_;
  int16_t collectedFlags_ = 0;
  int16_t depth_ = 0;
  int16_t verboseListeners_ = 0;
};

// The header probe: true for a file named ".dic" (any case) whose header is
// valid; it gives the language and the kind byte (0 positive, 1 negative,
// 2 mixed).
bool GetDicInfo(const String& path, int16_t& language, uint8_t& kind);

// Adds the words of a text to a dictionary: split at the default word
// delimiters except '.', numbers left out.
void AddWordsToDic(const International& international, const XDictionaryRef& dictionary,
                   const HqString& text);

XInterfaceRef DicList_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool DicList_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc DicList_getFactory(const char16_t* implementationName,
                                 const XMultiServiceFactoryIfc* serviceManager,
                                 const XRegistryKeyIfc* registryKey);
