// The list events of the dictionary list: the events of its dictionaries
// condensed into flags that tell whether words found correct may have
// become wrong. While a caller collects events, the flags pile up and go
// out once, at the end of the outermost collection; an event without flags
// is never sent.
#include "component/dic_list.h"
#include "component/lingu_mutex.h"

bool DicList::addDictionaryListEventListener(const XDictionaryListEventListenerRef& listener,
                                             bool) {
  HqGuard guard(GetLinguMutex());
  if (!listener.is()) return false;
  listListeners_.addInterface(XInterfaceRef(listener));
  return true;
}

// True only when the listener was registered: removeInterface gives back how many are left, and
// for an unknown listener that number equals the one taken before.
bool DicList::removeDictionaryListEventListener(const XDictionaryListEventListenerRef& listener) {
  HqGuard guard(GetLinguMutex());
  if (!listener.is()) return false;
  const long before = listListeners_.getLength();
  return listListeners_.removeInterface(XInterfaceRef(listener)) < before;
}

int16_t DicList::beginCollectEvents() {
  HqGuard guard(GetLinguMutex());
  return ++depth_;
}

// Collections nest: begin, begin, end, end takes depth_ through 1, 2, 1, 0, and the last end
// sends. An end without a begin finds 0, sends nothing and does not take depth_ below zero.
int16_t DicList::endCollectEvents() {
  HqGuard guard(GetLinguMutex());
  if (depth_ > 0) {
    --depth_;
    if (depth_ == 0) sendEvent();
  }
  return depth_;
}

// Sends what has piled up even inside a collection; depth_ stays as it is, so later events start a
// new pile for the outermost end.
int16_t DicList::flushEvents() {
  HqGuard guard(GetLinguMutex());
  sendEvent();
  return depth_;
}

void DicList::sendEvent() {
  if (collectedFlags_ == 0) {
    collectedEvents_.clear();
    return;
  }
  DictionaryListEvent event;
  event.Source = XInterfaceRef(static_cast<XDictionaryList*>(this));
  event.nCondensedEvent = collectedFlags_;
  if (verboseListeners_ > 0) event.aRelatedEvents = collectedEvents_;
  // Flags and events are emptied before the listeners are called: a listener whose own change
  // leads back here starts from an empty pile, and the flags in hand are not sent twice.
  collectedFlags_ = 0;
  collectedEvents_.clear();
  HqListenerIterator it(listListeners_);
  while (it.hasMoreElements()) {
    XDictionaryListEventListenerRef listener(it.next());
    if (listener.is()) listener->processDictionaryListEvent(event);
  }
}

void DicList::processDictionaryEvent(const DictionaryEvent& event) {
  HqGuard guard(GetLinguMutex());
  XDictionaryRef dictionary(event.Source);
  if (!dictionary.is()) return;
  // Where the whole dictionary is meant, a mixed one counts as positive; for a single entry its
  // own sign decides.
  const bool negativeDic = dictionary->getDictionaryType() == DictionaryType_NEGATIVE;
  const bool active = dictionary->isActive();
  const bool negativeEntry = event.xDictionaryEntry.is() && event.xDictionaryEntry->isNegative();
  const int16_t bits = event.nEvent;
  int flags = 0;
  if ((bits & DictionaryEventFlags_ADD_ENTRY) && active && event.xDictionaryEntry.is())
    flags |= negativeEntry ? DictionaryListEventFlags_ADD_NEG_ENTRY : DictionaryListEventFlags_ADD_POS_ENTRY;
  if ((bits & DictionaryEventFlags_DEL_ENTRY) && active && event.xDictionaryEntry.is())
    flags |= negativeEntry ? DictionaryListEventFlags_DEL_NEG_ENTRY : DictionaryListEventFlags_DEL_POS_ENTRY;
  if ((bits & DictionaryEventFlags_ENTRIES_CLEARED) && active)
    flags |= negativeDic ? DictionaryListEventFlags_DEL_NEG_ENTRY : DictionaryListEventFlags_DEL_POS_ENTRY;
  // Words of the old language lose this dictionary and words of the new one gain it, so both flags
  // are set.
  if ((bits & DictionaryEventFlags_CHG_LANGUAGE) && active)
    flags |= negativeDic ? (DictionaryListEventFlags_ACTIVATE_NEG_DIC | DictionaryListEventFlags_DEACTIVATE_NEG_DIC)
                         : (DictionaryListEventFlags_ACTIVATE_POS_DIC | DictionaryListEventFlags_DEACTIVATE_POS_DIC);
  // The active mark is not asked here: DictionaryVek::setActive changes it before launching the
  // event, so at a deactivation isActive is already false and the test would lose the flag.
  if (bits & DictionaryEventFlags_ACTIVATE_DIC)
    flags |= negativeDic ? DictionaryListEventFlags_ACTIVATE_NEG_DIC : DictionaryListEventFlags_ACTIVATE_POS_DIC;
  if (bits & DictionaryEventFlags_DEACTIVATE_DIC)
    flags |= negativeDic ? DictionaryListEventFlags_DEACTIVATE_NEG_DIC : DictionaryListEventFlags_DEACTIVATE_POS_DIC;
  collectedFlags_ = static_cast<int16_t>(collectedFlags_ | flags);
  if (verboseListeners_ > 0) collectedEvents_.push_back(event);
  if (depth_ == 0) sendEvent();
}
