/*
 * Remembers words an engine found right and drops them when the dictionaries change. A lookup
 * leaves the word's bucket in hash_, and an add files the word there without working it out again,
 * so it must follow a failed lookup of the same word. Nodes sit in two structures at once: a hash
 * chain for finding them, and a doubly linked list whose tail is given up when the cache is full.
 * Dictionary events take the linguistic mutex first and the cache's own second; the destructor
 * keeps that order.
 */
#include "component/spell_cache.h"

#include "component/dic_list.h"
#include "component/lingu_mutex.h"
#include "host/runtime/services.h"

// FlushListener

bool FlushListener::queryInterface(Qid id, XInterfaceRef& out) {
  HqGuard guard(GetLinguMutex());
  out.clear();
  if (id == XDictionaryListEventListener::getQid())
    return AnswerPart<XDictionaryListEventListener>(this, out);
  return HqWeakObject::queryInterface(id, out);
}

FlushListener::~FlushListener() = default;

void FlushListener::SetDicList(const XDictionaryListRef& list) {
  HqGuard guard(GetLinguMutex());
  list_ = list;
  if (list_.is())
    list_->addDictionaryListEventListener(
        XDictionaryListEventListenerRef(static_cast<XDictionaryListEventListener*>(this)), false);
}

void FlushListener::SetOwner(SpellCacheBase* owner) {
  HqGuard guard(GetLinguMutex());
  owner_ = owner;
}

void FlushListener::Detach() {
  HqGuard guard(GetLinguMutex());
  // Owner and list are forgotten before the deregistering call, so an event arriving during it
  // finds nothing to flush. The local reference keeps the list usable until then.
  owner_ = nullptr;
  XDictionaryListRef list = list_;
  list_.clear();
  if (list.is())
    list->removeDictionaryListEventListener(
        XDictionaryListEventListenerRef(static_cast<XDictionaryListEventListener*>(this)));
}

void FlushListener::processDictionaryListEvent(const DictionaryListEvent& event) {
  HqGuard guard(GetLinguMutex());
  // Only changes that can turn a right word wrong count. A new positive entry, for example, leaves
  // the remembered words right.
  constexpr int kMayMakeWrong =
      DictionaryListEventFlags_DEL_POS_ENTRY | DictionaryListEventFlags_ADD_NEG_ENTRY |
      DictionaryListEventFlags_DEACTIVATE_POS_DIC | DictionaryListEventFlags_ACTIVATE_NEG_DIC;
  if (owner_ == nullptr || !list_.is() || !HqSameObject(event.Source, list_)) return;
  if (event.nCondensedEvent & kMayMakeWrong) owner_->Flush();
}

void FlushListener::disposing(const EventObject& event) {
  HqGuard guard(GetLinguMutex());
  // The list is going away, so it is dropped without deregistering, and a later Detach makes no
  // call to it.
  if (list_.is() && HqSameObject(event.Source, list_)) list_.clear();
}

// SpellCacheBase

SpellCacheBase::SpellCacheBase(HqMutex& mutex) : mutex_(mutex) {
  HqGuard guard(GetLinguMutex());
  listener_ = Ref<FlushListener>(new FlushListener());
  XMultiServiceFactoryRef manager = getProcessServiceManager();
  if (manager.is())
    listener_->SetDicList(XDictionaryListRef(manager->createInstance(DicList::kServiceName)));
  listener_->SetOwner(this);
}

SpellCacheBase::~SpellCacheBase() {
  // Held to the end, so no event can reach the owner between release and Detach.
  HqGuard lingu(GetLinguMutex());
  {
    HqGuard guard(mutex_);
    release();
  }
  listener_->Detach();
}

uint16_t SpellCacheBase::BucketOf(const String& word) {
  uint32_t h = 0;
  for (char c : word) {
    // Bytes from 128 up count as negative: the single byte 0xE4 becomes 0xFFE4, 65508, and lands
    // in bucket 118, not 228. For "ab", 97 doubled is 194, and 194 ^ 98 gives 160.
    const int32_t byte = static_cast<signed char>(c);
    h = ((h << 1) ^ static_cast<uint32_t>(byte)) & 0xFFFF;
  }
  return static_cast<uint16_t>(h % kBuckets);
}

// Call with mutex_ held. The next add allocates the buckets anew.
void SpellCacheBase::release() {
  for (Node* n = head_; n != nullptr;) {
    Node* next = n->next;
    delete n;
    n = next;
  }
  buckets_.reset();
  head_ = tail_ = current_ = mark_ = nullptr;
  hash_ = count_ = hits_ = generation_ = 0;
}

void SpellCacheBase::Flush() {
  HqGuard guard(mutex_);
  if (buckets_) release();
}

// Leaves mark_ and the hash chain alone; callers must see to both.
void SpellCacheBase::unlink(Node* node) {
  (node->prev != nullptr ? node->prev->next : head_) = node->next;
  (node->next != nullptr ? node->next->prev : tail_) = node->prev;
  node->prev = node->next = nullptr;
}

void SpellCacheBase::pushHead(Node* node) {
  node->prev = nullptr;
  node->next = head_;
  (head_ != nullptr ? head_->prev : tail_) = node;
  head_ = node;
}

void SpellCacheBase::insertBefore(Node* node, Node* before) {
  if (before == nullptr) {  // at the tail
    node->next = nullptr;
    node->prev = tail_;
    (tail_ != nullptr ? tail_->next : head_) = node;
    tail_ = node;
    return;
  }
  node->next = before;
  node->prev = before->prev;
  (before->prev != nullptr ? before->prev->next : head_) = node;
  before->prev = node;
}

void SpellCacheBase::unchain(Node* node, uint16_t bucket) {
  for (Node** link = &buckets_[bucket]; *link != nullptr; link = &(*link)->chain) {
    if (*link == node) {
      *link = node->chain;
      node->chain = nullptr;
      return;
    }
  }
}

void SpellCacheBase::SetEnabled(bool on) {
  HqGuard guard(mutex_);
  if (!on && buckets_) release();
  enabled_ = on;
}

bool SpellCacheBase::check(const String& word, int16_t language, bool anyLanguage) {
  if (!enabled_) return false;
  // Set before the test for buckets, so that the first add after a miss in an empty cache has its
  // bucket.
  hash_ = BucketOf(word);
  if (!buckets_) return false;
  Node** link = &buckets_[hash_];
  Node* node = *link;
  while (node != nullptr && !(node->word == word && (anyLanguage || node->language == language))) {
    link = &node->chain;
    node = node->chain;
  }
  if (node == nullptr) return false;
  if (link != &buckets_[hash_]) {  // to the front of its chain
    *link = node->chain;
    node->chain = buckets_[hash_];
    buckets_[hash_] = node;
  }
  current_ = node;
  if (node != head_) {
    bool skipMark = false;
    // Counts hits on words not yet used more often than the generation number. The 201st starts a
    // new generation and puts the mark at the head.
    if (node->uses <= generation_) {
      if (++hits_ > kHitLimit) {
        ++generation_;
        hits_ = 0;
        mark_ = head_;
        skipMark = true;
      }
    }
    // The mark must step off the node before it moves, as unlink clears node->next. Past the tail
    // it starts again at the head.
    if (!skipMark && mark_ == node) {
      mark_ = node->next;
      if (mark_ == nullptr) {
        ++generation_;
        hits_ = 0;
        mark_ = head_;
      }
    }
    unlink(node);
    pushHead(node);
  }
  ++node->uses;
  return true;
}

void SpellCacheBase::add(const String& word, int16_t language) {
  if (!enabled_) return;
  if (!buckets_) buckets_.reset(new Node*[kBuckets]());
  Node* node = nullptr;
  if (count_ < kMaxNodes) {
    ++count_;
    node = new Node();
    node->word = word;
    node->language = language;
    const bool wasEmpty = head_ == nullptr;
    pushHead(node);
    if (wasEmpty) mark_ = node;
  } else {
    node = tail_;
    // Needs the old bucket, so it must run before the node takes its new one.
    unchain(node, node->bucket);
    node->word = word;
    node->language = language;
    node->uses = 0;
  }
  node->bucket = hash_;
  node->chain = buckets_[hash_];
  buckets_[hash_] = node;
  // Moves the node to just before the mark. With the list A, C, B and the mark at C, a new D gives
  // A, D, C, B, so A, which was found again, stays ahead.
  if (node != mark_ && node->next != mark_) {
    unlink(node);
    insertBefore(node, mark_);
  }
  mark_ = node;
  current_ = node;
}

// The two caches

KOBSpellCache::KOBSpellCache() : SpellCacheBase(GetKobMutex()) {}

bool KOBSpellCache::CheckWord(const String& word, int16_t language, bool anyLanguage) {
  HqGuard guard(mutex_);
  return check(word, language, anyLanguage);
}

void KOBSpellCache::AddWord(const String& word, int16_t language) {
  HqGuard guard(mutex_);
  add(word, language);
}

void KOBSpellCache::Flush() { SpellCacheBase::Flush(); }

DMSpellCache::DMSpellCache() : SpellCacheBase(GetDmMutex()) {}

bool DMSpellCache::CheckWord(const String& word) {
  HqGuard guard(mutex_);
  // Language 0 is only a filler: with anyLanguage true the word alone decides.
  return check(word, 0, true);
}

void DMSpellCache::AddWord(const String& word) {
  HqGuard guard(mutex_);
  add(word, 0);
}

void DMSpellCache::Flush() { SpellCacheBase::Flush(); }
