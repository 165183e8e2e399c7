// Word caches in front of the engines: words once found correct, so that
// the next check needs no engine call. KOBSpellCache keeps each word with
// its language (the proofing engine), DMSpellCache without (the outside
// German engine). Each owns a listener at the dictionary list that empties
// the cache when a change of the dictionaries may make a remembered word
// wrong.
//
// 503 hash chains and at most 374 words. New words enter the list at a
// mark between the words found since the mark last moved and the older
// ones; words found again move to the head; the word at the tail is the
// one replaced when the cache is full.
#pragma once

#include <cstdint>
#include <memory>

#include "component/frame.h"
#include "host/interfaces/dictionary.h"
#include "host/runtime/mutex.h"
#include "host/tools/string.h"

class SpellCacheBase;

class FlushListener : public XDictionaryListEventListener, public HqWeakObject {
 public:
  FlushListener() = default;
  HQ_WEAK_OBJECT_FORWARDS;
  void processDictionaryListEvent(const DictionaryListEvent& event) override;
  void disposing(const EventObject& event) override;
  // Keeps the list and registers at it.
  void SetDicList(const XDictionaryListRef& list);
  void SetOwner(SpellCacheBase* owner);
  // Deregisters from the list and forgets the owner.
  void Detach();

 protected:
  ~FlushListener() override;

 private:
  XDictionaryListRef list_;
  SpellCacheBase* owner_ = nullptr;
};

class SpellCacheBase {
 public:
  static constexpr int kBuckets = 503;
  static constexpr int kMaxNodes = 374;
  static constexpr int kHitLimit = 200;

  // The bucket of a word: h = ((h << 1) ^ signed byte) & 0xFFFF, mod 503.
  static uint16_t BucketOf(const String& word);
  virtual void Flush();
  virtual ~SpellCacheBase();
  uint16_t Count() const { return count_; }
  // A caller that remembers every answer itself (a whole-text checker)
  // switches the cache off: it would only be filled, never asked again.
  // Off, it is empty, finds nothing and keeps nothing; on by default.
  void SetEnabled(bool on);
  // Whether the cache is on; read under the cache's lock.
  bool Enabled() const { return enabled_; }

 protected:
  explicit SpellCacheBase(HqMutex& mutex);
  bool check(const String& word, int16_t language, bool anyLanguage);
  void add(const String& word, int16_t language);
  HqMutex& mutex_;

 private:
  struct Node {
    String word;
    Node* chain = nullptr;  // next node of the bucket
    Node* prev = nullptr;   // towards the head
    Node* next = nullptr;   // towards the tail
    int16_t language = 0;
    uint16_t uses = 0;
    uint16_t bucket = 0;  // BucketOf(word), kept for when the node is reused
  };
  void release();
  void unlink(Node* node);
  void pushHead(Node* node);
  void insertBefore(Node* node, Node* before);
  void unchain(Node* node, uint16_t bucket);

  Ref<FlushListener> listener_;
  std::unique_ptr<Node*[]> buckets_;
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* current_ = nullptr;
  Node* mark_ = nullptr;
  uint16_t hash_ = 0;
  uint16_t count_ = 0;
  uint16_t hits_ = 0;
  uint16_t generation_ = 0;
  bool enabled_ = true;
};

class KOBSpellCache : public SpellCacheBase {
 public:
  KOBSpellCache();
  bool CheckWord(const String& word, int16_t language, bool anyLanguage);
  // Only right after a CheckWord of the same word that answered false.
  void AddWord(const String& word, int16_t language);
  void Flush() override;
};

class DMSpellCache : public SpellCacheBase {
 public:
  DMSpellCache();
  bool CheckWord(const String& word);
  void AddWord(const String& word);
  void Flush() override;
};
