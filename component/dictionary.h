// The user dictionary service: one user dictionary with a name, a language,
// a kind (positive, negative or mixed), an active mark, its entries in
// order and, optionally, the file that holds them. The file is read when
// the entries are first needed and written when the dictionary is stored,
// and, when it was modified, when it is deactivated, when the desktop goes
// and when the object is destroyed.
#pragma once

#include <vector>

#include "component/frame.h"
#include "host/interfaces/dictionary.h"
#include "host/runtime/listeners.h"
#include "host/tools/string.h"

constexpr int16_t kMaxDictionaryEntries = 2000;

class DictionaryVek final : public XDictionary1,
                      public XDictionary,
                      public XDictionaryEntrySupplier,
                      public XStorable,
                      public XComponent,
                      public XEventListener,
                      public XServiceInfo,
                      public HqWeakObject {
 public:
  static constexpr const char16_t* kImplementationName = u"quelmar.lingu.DictionaryVek";
  static constexpr const char16_t* kServiceName = u"com.zel.vorn.linguistic.Dictionary";

  // Nameless, language 255, positive, no file.
  DictionaryVek();
  // A dictionary of the list; a location whose file does not exist gets
  // the file at once (a header only).
  DictionaryVek(const HqString& name, int16_t language, DictionaryType type, const String& location);

  HQ_WEAK_OBJECT_FORWARDS;

  // XDictionary1 and XDictionary
  HqString getName() override;
  void setName(const HqString& name) override;
  DictionaryType getDictionaryType() override;
  void setActive(bool active) override;
  bool isActive() override;
  int16_t getCount() override;
  int16_t getLanguage() override;
  void setLanguage(int16_t language) override;
  Locale getLocale() override;
  void setLocale(const Locale& locale) override;
  bool hasPositiveEntries() override;
  bool hasNegativeEntries() override;
  XDictionaryEntryRef getEntry(const HqString& word) override;
  bool addEntry(const XDictionaryEntryRef& entry) override;
  bool add(const HqString& word, bool negative, const HqString& replacement,
           int16_t language) override;
  bool add(const HqString& word, bool negative, const HqString& replacement,
           const Locale& locale) override;
  bool remove(const HqString& word) override;
  bool isFull() override;
  Sequence<XDictionaryEntryRef> getEntries() override;
  void clear() override;
  bool addDictionaryEventListener(const XDictionaryEventListenerRef& listener) override;
  bool removeDictionaryEventListener(const XDictionaryEventListenerRef& listener) override;

  // XDictionaryEntrySupplier
  XDictionaryEntryRef createDictionaryEntry(const HqString& word, bool negative,
                                            const HqString& replacement,
                                            const Locale& locale) override;

  // XComponent and XEventListener
  void dispose() override;
  void addEventListener(const XEventListenerRef& listener) override;
  void removeEventListener(const XEventListenerRef& listener) override;
  void disposing(const EventObject& event) override;

  // XStorable
  bool hasLocation() override;
  HqString getLocation() override;
  bool isReadonly() override;
  void store() override;
  void storeAsURL(const HqString& url, const Sequence<PropertyValue>& arguments) override;
  void storeToURL(const HqString& url, const Sequence<PropertyValue>& arguments) override;

  // XServiceInfo
  HqString getImplementationName() override;
  bool supportsService(const HqString& name) override;
  Sequence<HqString> getSupportedServiceNames() override;
  static Sequence<HqString> getSupportedServiceNames_Static();
  Sequence<XTypeClassRef> getIdlClasses() override;
  static XTypeClassRef getStaticIdlClass();

  // The order of words: 16-bit code units, '=' marks not counted, a prefix
  // first; with ignoreTrailingStop a final '.' is not counted either.
  static int cmpDicEntry(const HqString& word1, const HqString& word2, bool ignoreTrailingStop);
  // Finds the word; else stores where it would go. position may be null.
  bool seekEntry(const HqString& word, long* position, bool ignoreTrailingStop);
  bool isSorted();
  bool addEntry_Impl(const XDictionaryEntryRef& entry, bool loading);
  // The file: 0 for success, else an error code.
  uint32_t loadEntries(const String& location);
  uint32_t saveEntries(const String& location);

  // Whether a search of `wanted` entries for `language` asks this
  // dictionary: active, of that language or of every language (255), of
  // that type; what isActive, getLanguage and getDictionaryType tell, for a
  // caller that holds the component's lock (a list searching at every word).
  bool searchedFor(int16_t language, DictionaryType wanted) const {
    const auto own = static_cast<uint16_t>(language_);
    return active_ && (own == static_cast<uint16_t>(language) || own == 255) && type_ == wanted;
  }

 protected:
  ~DictionaryVek() override;

 private:
  void readEntriesFirst();
  void launchEvent(int16_t flag, const XDictionaryEntryRef& entry);
  bool isReadonly_Impl();
  void listenToDesktop();
  void dropEntries();

  HqListenerContainer dictionaryListeners_;
  HqListenerContainer eventListeners_;
  std::vector<XDictionaryEntryRef> entries_;
  std::vector<HqString> words_;  // the entries' words, side by side, for the searches
  HqString name_;
  String location_;
  XComponentRef desktop_;
  DictionaryType type_ = DictionaryType_POSITIVE;
  int16_t positiveCount_ = 0;
  int16_t negativeCount_ = 0;
  int16_t language_ = 255;
  bool notYetRead_ = false;
  bool modified_ = false;
  bool disposed_ = false;
  bool active_ = false;
  bool readOnly_ = false;
  // The location whose file could not be read whole; storing over it would
  // lose what was not read, so it stays read-only for the process.
  String damagedLocation_;
};

XInterfaceRef DictionaryVek_CreateInstance(const XMultiServiceFactoryRef& serviceManager);
bool DictionaryVek_writeRegEntry(const XRegistryKeyIfc* key);
XInterfaceIfc DictionaryVek_getFactory(const char16_t* implementationName,
                                       const XMultiServiceFactoryIfc* serviceManager,
                                       const XRegistryKeyIfc* registryKey);
