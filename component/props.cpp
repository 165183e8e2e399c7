/*
 * Presents the process-wide LinguOptions record as a set of named properties. A name is looked up
 * in the property table, and the row's id then leads to a field, first through a switch for the
 * Boolean options and then through one for the numbers and the locale. No values are held here, so
 * a change made through one instance shows in all others at once. Changes stay in memory until the
 * exit listener saves the record.
 */
#include "component/props.h"

#include "component/helpers.h"
#include "component/lingu_mutex.h"
#include "host/framework/property_map.h"

namespace {

ClassDescription linguPropsClass;

// These ids tie the table rows to the two switches and are not stored in the registry. For a
// Boolean option the enumerator must be k followed by the exact field name, since the macro in
// BooleanOption builds one from the other.
enum PropertyId : uint16_t {
  kIsSpellUpperCase = 0, kIsSpellWithDigits = 1, kIsSpellCapitalization = 2,
  kHyphMinLeading = 3, kHyphMinTrailing = 4, kHyphMinWordLength = 5,
  kIsStandardHyphenator = 6, kIsStandardSpellChecker = 7, kIsStandardThesaurus = 8,
  kOtherLinguIndex = 9, kDefaultLanguage = 10,
  kIsHyphAuto = 11, kIsHyphSpecial = 12, kIsHyphWithRequest = 13, kIsHyphWrapAround = 14,
  kIsSpellAuto = 15, kIsSpellHide = 16, kIsSpellInAllLanguages = 17, kIsSpellSpecial = 18,
  kIsSpellWrapAround = 19, kIsWrapReverse = 20, kIsGermanPreReform = 21, kDefaultLocale = 22,
};

// The rows are in alphabetical order and the row with the null name ends the table. A new Boolean
// option needs an id, a row here and a line in BooleanOption; without that line it would be
// listed, but reading it would give an empty value and setting it would do nothing.
constexpr WmqItemPropertyMap kPropertyMap[] = {
    {"DefaultLanguage", kDefaultLanguage, PropertyType::Int16},
    {"DefaultLocale", kDefaultLocale, PropertyType::Locale},
    {"HyphMinLeading", kHyphMinLeading, PropertyType::Int16},
    {"HyphMinTrailing", kHyphMinTrailing, PropertyType::Int16},
    {"HyphMinWordLength", kHyphMinWordLength, PropertyType::Int16},
    {"IsGermanPreReform", kIsGermanPreReform, PropertyType::Boolean},
    {"IsHyphAuto", kIsHyphAuto, PropertyType::Boolean},
    {"IsHyphSpecial", kIsHyphSpecial, PropertyType::Boolean},
    {"IsHyphWithRequest", kIsHyphWithRequest, PropertyType::Boolean},
    {"IsHyphWrapAround", kIsHyphWrapAround, PropertyType::Boolean},
    {"IsSpellAuto", kIsSpellAuto, PropertyType::Boolean},
    {"IsSpellCapitalization", kIsSpellCapitalization, PropertyType::Boolean},
    {"IsSpellHide", kIsSpellHide, PropertyType::Boolean},
    {"IsSpellInAllLanguages", kIsSpellInAllLanguages, PropertyType::Boolean},
    {"IsSpellSpecial", kIsSpellSpecial, PropertyType::Boolean},
    {"IsSpellUpperCase", kIsSpellUpperCase, PropertyType::Boolean},
    {"IsSpellWithDigits", kIsSpellWithDigits, PropertyType::Boolean},
    {"IsSpellWrapAround", kIsSpellWrapAround, PropertyType::Boolean},
    {"IsStandardHyphenator", kIsStandardHyphenator, PropertyType::Boolean},
    {"IsStandardSpellChecker", kIsStandardSpellChecker, PropertyType::Boolean},
    {"IsStandardThesaurus", kIsStandardThesaurus, PropertyType::Boolean},
    {"IsWrapReverse", kIsWrapReverse, PropertyType::Boolean},
    {"OtherLinguIndex", kOtherLinguIndex, PropertyType::Int16},
    {nullptr, 0, PropertyType::Boolean},
};

// Reads or writes one Boolean option by id; false for another id.
bool BooleanOption(LinguOptions& o, uint16_t id, const bool* set, bool& get) {
// The options are bit-fields, and C++ allows no pointer or non-const reference to bind to one, so
// a table of field addresses is impossible and each option gets its own case. A null set means
// read only. After a write, get holds the new value.
#define LINGU_BOOLEAN_OPTION(name) \
  case k##name:                    \
    if (set != nullptr) o.name = *set; \
    get = o.name;                  \
    return true;
  switch (id) {
    LINGU_BOOLEAN_OPTION(IsSpellUpperCase)
    LINGU_BOOLEAN_OPTION(IsSpellWithDigits)
    LINGU_BOOLEAN_OPTION(IsSpellCapitalization)
    LINGU_BOOLEAN_OPTION(IsStandardHyphenator)
    LINGU_BOOLEAN_OPTION(IsStandardSpellChecker)
    LINGU_BOOLEAN_OPTION(IsStandardThesaurus)
    LINGU_BOOLEAN_OPTION(IsHyphAuto)
    LINGU_BOOLEAN_OPTION(IsHyphSpecial)
    LINGU_BOOLEAN_OPTION(IsHyphWithRequest)
    LINGU_BOOLEAN_OPTION(IsHyphWrapAround)
    LINGU_BOOLEAN_OPTION(IsSpellAuto)
    LINGU_BOOLEAN_OPTION(IsSpellHide)
    LINGU_BOOLEAN_OPTION(IsSpellInAllLanguages)
    LINGU_BOOLEAN_OPTION(IsSpellSpecial)
    LINGU_BOOLEAN_OPTION(IsSpellWrapAround)
    LINGU_BOOLEAN_OPTION(IsWrapReverse)
    LINGU_BOOLEAN_OPTION(IsGermanPreReform)
    default:
      // Tells the caller that the id belongs to a number or the locale, which its own switch then
      // handles.
      return false;
  }
#undef LINGU_BOOLEAN_OPTION
}

}  // namespace

// Reaches the record through a reference of its own, so this works even if the LinguProps that
// made the listener is gone.
void LinguProps::MyAppExitLstnr::AtExit() { options_.save(); }

// The first instance may be what creates and loads the options, through GetOrCreate. The listener
// can only be made in the body, after options_ is bound.
LinguProps::LinguProps() : options_(LinguOptions::GetOrCreate()) {
  HqGuard guard(GetLinguMutex());
  exitListener_ = Ref<XEventListener>(new MyAppExitLstnr(options_));
}

bool LinguProps::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == kQidPropertySet) return AnswerPart<XPropertySet>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

XPropertySetInfoRef LinguProps::getPropertySetInfo() {
  HqGuard guard(GetLinguMutex());
  // Made on the first call and then shared by all instances. The table it is built from is static
  // too, so it lasts as long.
  static XPropertySetInfoRef info(new WmqItemPropertySetInfo(kPropertyMap));
  return info;
}

// An unknown name is ignored without an error, and numbers are stored without a range check.
void LinguProps::setPropertyValue(const HqString& name, const XobAny& value) {
  HqGuard guard(GetLinguMutex());
  // Both conversions are made before it is known which kind of property is meant; only the one
  // that fits the id is used, and neither is used for the locale.
  const bool flag = TypeConversion::toBOOL(value);
  const int16_t number = TypeConversion::toINT16(value);
  const WmqItemPropertyMap* row = WmqItemPropertyMap::GetByName(kPropertyMap, HqStringToString(name));
  if (row == nullptr) return;
  bool ignored = false;
  // Passing the address of flag makes this a write; the value handed back is of no interest here.
  if (BooleanOption(options_, row->nWID, &flag, ignored)) return;
  switch (row->nWID) {
    case kHyphMinLeading: options_.SetHyphMinLeading(number); break;
    case kHyphMinTrailing: options_.SetHyphMinTrailing(number); break;
    case kHyphMinWordLength: options_.SetHyphMinWordLength(number); break;
    case kOtherLinguIndex: options_.OtherLinguIndex = number; break;
    case kDefaultLanguage: options_.DefaultLanguage = number; break;
    // DefaultLocale has no field of its own: it is DefaultLanguage seen as a Locale, so setting
    // either changes both. A value that is no locale leaves the language alone.
    case kDefaultLocale: {
      Locale locale;
      if (TypeConversion::toLocale(value, locale))
        options_.DefaultLanguage = static_cast<int16_t>(LocaleToLanguage(locale));
      break;
    }
    default: break;
  }
}

// An unknown name gives an empty XobAny, not an error.
XobAny LinguProps::getPropertyValue(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  const WmqItemPropertyMap* row = WmqItemPropertyMap::GetByName(kPropertyMap, HqStringToString(name));
  if (row == nullptr) return XobAny();
  bool flag = false;
  // The null pointer asks BooleanOption only to read.
  if (BooleanOption(options_, row->nWID, nullptr, flag)) return XobAny(flag);
  switch (row->nWID) {
    case kHyphMinLeading: return XobAny(options_.HyphMinLeading);
    case kHyphMinTrailing: return XobAny(options_.HyphMinTrailing);
    case kHyphMinWordLength: return XobAny(options_.HyphMinWordLength);
    case kOtherLinguIndex: return XobAny(options_.OtherLinguIndex);
    case kDefaultLanguage: return XobAny(options_.DefaultLanguage);
    // The cast undoes the signed storage: the id 0x8001 is kept as -32767 and becomes 0x8001
    // again, where a plain widening would carry the sign along.
    case kDefaultLocale: return XobAny(CreateLocale(static_cast<uint16_t>(options_.DefaultLanguage)));
    default: return XobAny();
  }
}

// Change listeners are accepted and not kept: no change event is ever sent.
void LinguProps::addPropertyChangeListener(const HqString&, const XPropertyChangeListenerRef&) {
  HqGuard guard(GetLinguMutex());
}
void LinguProps::removePropertyChangeListener(const HqString&, const XPropertyChangeListenerRef&) {
  HqGuard guard(GetLinguMutex());
}
// Vetoable listeners are not kept either, and setPropertyValue asks nobody before it writes.
void LinguProps::addVetoableChangeListener(const HqString&, const XVetoableChangeListenerRef&) {
  HqGuard guard(GetLinguMutex());
}
void LinguProps::removeVetoableChangeListener(const HqString&, const XVetoableChangeListenerRef&) {
  HqGuard guard(GetLinguMutex());
}

HqString LinguProps::getImplementationName() {
  HqGuard guard(GetLinguMutex());
  return kImplementationName;
}

// Re-enters the lock through getSupportedServiceNames and its static counterpart.
bool LinguProps::supportsService(const HqString& name) {
  HqGuard guard(GetLinguMutex());
  return SupportsServiceName(getSupportedServiceNames(), name);
}

Sequence<HqString> LinguProps::getSupportedServiceNames() {
  HqGuard guard(GetLinguMutex());
  return getSupportedServiceNames_Static();
}

Sequence<HqString> LinguProps::getSupportedServiceNames_Static() {
  HqGuard guard(GetLinguMutex());
  return {HqString(kServiceName)};
}

Sequence<XTypeClassRef> LinguProps::getIdlClasses() {
  HqGuard guard(GetLinguMutex());
  return {getStaticIdlClass()};
}

// Describes XPropertySet alone, the one interface that queryInterface answers itself. It takes no
// lock; getIdlClasses holds it around the call.
XTypeClassRef LinguProps::getStaticIdlClass() {
  return GetStaticIdlClass(linguPropsClass, "quelmar.lingu.LinguProps",
                           {ReflectionOf<XPropertySet>("XPropertySet")});
}

XInterfaceRef LinguProps_CreateInstance(const XMultiServiceFactoryRef&) {
  // Goes through XPropertySet because the object has more than one base that could lead to
  // XInterfaceRef.
  return XInterfaceRef(static_cast<XPropertySet*>(new LinguProps()));
}

bool LinguProps_writeRegEntry(const XRegistryKeyIfc* key) {
  return WriteServiceRegEntry(key, LinguProps::kImplementationName,
                              LinguProps::getSupportedServiceNames_Static());
}

// Compares the requested name with the constant that LinguProps_writeRegEntry registers, so the
// two must stay the same.
XInterfaceIfc LinguProps_getFactory(const char16_t* implementationName,
                                    const XMultiServiceFactoryIfc* serviceManager,
                                    const XRegistryKeyIfc*) {
  return GetServiceFactory(implementationName, serviceManager, LinguProps::kImplementationName,
                           LinguProps_CreateInstance, LinguProps::getSupportedServiceNames_Static(),
                           false);
}
