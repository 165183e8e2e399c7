/*
 * Answers which entries a word leads to, with a headword for each. REentlst hands function 230 on
 * to REtoclst and does function 240 itself: variants() spells the word in several ways,
 * entries_of() runs each spelling and its base forms through a Lookup, and the personal
 * dictionaries may change each result. The entry numbers are then freed of duplicates and given
 * headwords, from ring data, from the personal dictionaries or from the entry's first line, before
 * they are copied into the caller's items. The look-ups and the personal headwords need the handle
 * awake, and it is put to sleep before entries are read by handle number. The look-up context
 * belongs to the shared database state, so all this relies on the engine lock.
 */
#include "reference/core/entry_list.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spell/word_index.h"
#include "reference/core/engine_lock.h"
#include "reference/core/entry_text.h"
#include "reference/core/personal_hooks.h"
#include "reference/core/registries.h"
#include "reference/core/rings.h"
#include "reference/core/toc_listing.h"

using namespace lingu::reference;

namespace {

constexpr size_t kRecords = 256;
constexpr uint16_t kRecordText = 80;

unsigned char lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // The accented capitals of Latin-1 lie 32 below their small letters, as 0xC4 does below 0xE4.
  // 0xD7 is the multiplication sign and has no small form, so it is left alone.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  return c;
}

// A byte without case, such as a digit or a hyphen, lowers to itself and so is no capital.
bool is_capital(unsigned char c) { return lower(c) != c; }

// One word-index look-up with its own records and buffers.
struct Lookup {
  explicit Lookup(RfContext* c) : context(c) {
    records.resize(kRecords);
    texts.resize(kRecords * kRecordText);
    // Each record points into the one text block, record 3 at byte 240. The vectors must therefore
    // keep their size from here on, and a copied Lookup would still point into the texts of the
    // first.
    for (size_t i = 0; i < kRecords; ++i) records[i].text = &texts[i * kRecordText];
    caseCodes.resize(kRecords);
    mapWords.resize(kRecords * 2);
    block.resize(c->blockSize);
    listText.resize(2048);
    listOffsets.resize(64);
  }
  // 10 found, 11 not found, 8 failure.
  int32_t run(const std::string& word) {
    // The whole state is renewed for each word, so slots and base forms of the last look-up are
    // gone after this line. Whatever is needed from them has to be copied before the next run.
    s = RfState{};
    s.requestCode = 3;
    s.decoderKind = context->decoderKind;
    s.records = records.data();
    s.recordTextSize = kRecordText;
    s.slotCaseCodes = caseCodes.data();
    s.slotCapitalMaps = reinterpret_cast<uint32_t(*)[2]>(mapWords.data());
    s.blockBuffer = block.data();
    s.heldBlock = -1;
    s.batchTop = -1;
    s.listText = listText.data();
    s.listSize = static_cast<uint16_t>(listText.size());
    s.listOffsets = listOffsets.data();
    s.listMax = 64;
    context->recordCapacity = static_cast<uint16_t>(kRecords);
    // This test stands after the state is set up because run_with_personal goes on to hand that
    // state to the personal dictionaries even when the index has nothing. An empty form, which
    // variants() makes from "-", also ends here.
    if (word.empty() || word.size() > context->longestWord || word.size() >= kRfWord) return 11;
    const auto* w = reinterpret_cast<const unsigned char*>(word.c_str());
    uint16_t count = 0;
    // The search takes the index of the last character, the decoder below the length: 3 and 4 for
    // "bank".
    int16_t b = RFbisrch(w, 0, static_cast<int16_t>(word.size() - 1), &count, context);
    if (b < 0) return 11;
    return RFdecode(w, static_cast<int16_t>(word.size()), b, static_cast<int16_t>(count), context,
                    &s);
  }
  RfContext* context;
  RfState s{};
  std::vector<RfRecord> records;
  std::vector<unsigned char> texts, block, listText;
  std::vector<uint8_t> caseCodes;
  std::vector<uint32_t> mapWords;
  std::vector<uint16_t> listOffsets;
};

// The forms looked up, in order: the word as given, then lowered, then with
// hyphens as blanks, blanks as hyphens, and both removed. The entries of
// all of them are listed, as a reader of "ice-cream" expects those of "ice
// cream" too.
std::vector<std::string> variants(const std::string& word) {
  // Order matters, since it decides the order of the list and which form is reported as the one
  // that reached it. "Ice-cream" gives "Ice-cream", "ice-cream", "Ice cream", "Icecream", "ice
  // cream" and "icecream"; repeated spellings are dropped by add.
  std::vector<std::string> forms{word};
  std::string low = word;
  for (char& c : low) c = static_cast<char>(lower(static_cast<unsigned char>(c)));
  auto add = [&](const std::string& f) {
    if (std::find(forms.begin(), forms.end(), f) == forms.end()) forms.push_back(f);
  };
  add(low);
  for (const std::string& base : {word, low}) {
    std::string blanks = base, hyphens = base, joined;
    std::replace(blanks.begin(), blanks.end(), '-', ' ');
    std::replace(hyphens.begin(), hyphens.end(), ' ', '-');
    for (char c : base)
      if (c != '-' && c != ' ') joined += c;
    add(blanks);
    add(hyphens);
    add(joined);
  }
  return forms;
}

// Where the personal dictionaries of the handle join a look-up.
struct PersonalPass {
  const RE_pd_hooks* hooks;
  RE_err_rec* err;
  RE_rdb* rdb;
  RE_vdb* vdb;
  int16_t handle;
};

// One look-up of `word` with the personal dictionaries' part: 10 found, 11
// not found, 8 failure.
int32_t run_with_personal(Lookup& look, const std::string& word, const PersonalPass& pass) {
  int32_t answer = look.run(word);
  if (answer == kReError || look.s.readFailed) return kReError;
  // Nothing found must also mean no slots, so that the count tested at the end holds only what the
  // personal dictionaries put there.
  if (answer != 10) look.s.slotCount = 0;
  if (pass.hooks == nullptr || pass.hooks->verify == nullptr || pass.vdb->personalOrdinal == 0)
    return answer;
  if (pass.hooks->verify(pass.err, reinterpret_cast<const unsigned char*>(word.c_str()), pass.rdb,
                         pass.vdb, look.context, &look.s, pass.handle) != 0)
    return kReError;
  // The index's answer no longer counts once verify has worked on the state: a word unknown to the
  // index can be found here, and a known one can be left without slots.
  return look.s.slotCount > 0 ? 10 : 11;
}

// The entries `form` reaches directly and through its base forms, in order;
// the form that reached them first into *reached.
int32_t entries_of(Lookup& look, const std::string& form, std::vector<int32_t>* entries,
                   std::string* reached, const PersonalPass& pass) {
  // Base forms are followed only when the form itself is found. A form that is not found adds
  // nothing and still answers 0, so the caller goes on to the next variant.
  int32_t answer = run_with_personal(look, form, pass);
  if (answer == kReError) return kReError;
  if (answer != 10) return kReOk;
  size_t before = entries->size();
  for (int i = 0; i < look.s.slotCount && i < static_cast<int>(kRecords); ++i)
    if (look.records[i].entryNumber != 0)
      entries->push_back(static_cast<int32_t>(look.records[i].entryNumber));
  // The caller passes the same string for all variants, so the first form that yields an entry
  // wins and later ones leave it alone.
  if (reached->empty() && entries->size() > before) *reached = form;
  // Base forms with the parts of speech they are base forms in.
  std::vector<std::pair<std::string, RfBasePos>> bases;
  // The base forms are copied out before any of them is looked up, because the next run clears the
  // state that holds them. A slot that is empty or has no terminator within its size is passed
  // over.
  for (int k = 0; k < kRfBaseSlots; ++k) {
    const auto* base = reinterpret_cast<const char*>(look.s.baseSlots[k]);
    size_t n = strnlen(base, kRfWord);
    if (n > 0 && n < kRfWord) bases.emplace_back(std::string(base, n), look.s.basePos[k]);
  }
  for (const auto& [base, pos] : bases) {
    before = entries->size();
    if (run_with_personal(look, base, pass) == 10)
      for (int i = 0; i < look.s.slotCount && i < static_cast<int>(kRecords); ++i) {
        const RfRecord& r = look.records[i];
        if (r.entryNumber == 0) continue;
        // "scrubbing" is a form of the verb "scrub": the nouns of "scrub"
        // are not its meanings.
        bool posMatches = pos.count == 0;
        // A base form listed without parts of speech accepts every record; otherwise one matching
        // code is enough. At most six codes are read, whatever the count says.
        for (uint8_t c = 0; c < pos.count && c < 6; ++c)
          if (pos.codes[c] == r.usage) posMatches = true;
        if (posMatches) entries->push_back(static_cast<int32_t>(r.entryNumber));
      }
    // A base form without entries of its own costs nothing: the word's own
    // entries stay found.
    if (reached->empty() && entries->size() > before) *reached = base;
  }
  return kReOk;
}

void copy_bounded(unsigned char* out, size_t size, const std::string& text) {
  if (size == 0) return;
  // The size includes the terminator, so "headword" copied into 5 bytes becomes "head".
  size_t n = std::min(text.size(), size - 1);
  memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

void lingu::reference::extractWord(const unsigned char* line, size_t length, unsigned char* out,
                                   size_t size) {
  if (size == 0) return;
  const unsigned char* end = static_cast<const unsigned char*>(memchr(line, '\n', length));
  size_t n = end ? static_cast<size_t>(end - line) : length;
  size_t at = 0, written = 0;
  if (n >= 4 && memcmp(line, "<DS>", 4) == 0) at = 4;
  // Room for the terminator is kept back on every step. Tags are skipped wherever they stand, so
  // "<DS>ice<B>-</B>cream" gives "ice-cream"; a "<" that is not closed before the line end stops
  // the headword there.
  while (at < n && written + 1 < size) {
    if (line[at] == '<') {
      const void* close = memchr(line + at, '>', n - at);
      if (close == nullptr) break;
      at = static_cast<size_t>(static_cast<const unsigned char*>(close) - line) + 1;
      continue;
    }
    out[written++] = line[at++];
  }
  out[written] = 0;
}

int32_t REentlst(RE_entlst_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (function == kFnEntryOrder) {
    // The entries in entry order through the selection.
    if (command != kCmdOpen && command != kCmdContinue && command != kCmdClose) {
      REErrAPI(err, kReError, kErrCommand, kModEntryList);
      return kReError;
    }
    if (REtoclst(block, command) == kReError) REErrAPI(err, kReError, kErrEntryOrder, kModEntryList);
    return err->status;
  }
  if (function != kFnWordEntries) {
    REErrAPI(err, kReError, kErrFunction, kModEntryList);
    return err->status;
  }
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModEntryList);
    return kReError;
  }
  // The results are emptied before the checks that follow, so a call that fails in them leaves no
  // items of an earlier call counted.
  block->count = 0;
  if (block->second) block->second[0] = 0;
  if (block->word == nullptr || block->items == nullptr) {
    REErrAPI(err, kReError, kErrNoBuffer, kModEntryList);
    return kReError;
  }
  // Looking one byte past wordSize tells a word that fills the size from a longer one: with a size
  // of 5, a result of 6 is refused. An empty word is refused with the same error.
  size_t wordLength = strnlen(reinterpret_cast<const char*>(block->word), size_t{block->wordSize} + 1);
  if (wordLength > block->wordSize || wordLength == 0 || wordLength >= kRfWord) {
    REErrAPI(err, kReError, kErrWordTooLong, kModEntryList);
    return kReError;
  }
  std::string word(reinterpret_cast<const char*>(block->word), wordLength);

  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeHeadwords, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModEntryList);
    return kReError;
  }
  RfContext* context = &rdb->context;
  // The context is shared by the handles of a database, so it is pointed at this handle's file
  // before each list is built.
  context->indexFile = vdb->file;
  std::vector<int32_t> entries;
  std::string reached;
  int32_t answer = kReOk;
  {
    Lookup look(context);
    PersonalPass pass{personal_hooks(), err, rdb, vdb, block->handleId};
    for (const std::string& form : variants(word)) {
      if (entries_of(look, form, &entries, &reached, pass) != kReOk) {
        answer = kReError;
        break;
      }
    }
  }
  if (answer == kReError) {
    RESleepDatabase(block->handleId, kHandleIdle, err);
    REErrAPI(err, kReError, kErrReadFile, kModEntryList);
    return kReError;
  }
  // Each entry once, the word's own entries first, each group in entry order.
  std::vector<int32_t> listed;
  // Numbers from 0x100000 up belong to personal dictionaries, lower ones must lie within the
  // database. With 5000 entries, 12, 40, 12, 5001 and 0x100002 leave 12, 40 and 0x100002, in the
  // order first reached.
  for (int32_t e : entries)
    if (e >= 1 && (e <= rdb->entryCount || e >= 0x100000) &&
        std::find(listed.begin(), listed.end(), e) == listed.end())
      listed.push_back(e);
  // Headwords of personal entries come from their own dictionaries.
  struct PersonalHeadword {
    int32_t entry;
    std::vector<unsigned char> headword;
  };
  std::vector<PersonalHeadword> personal;
  const RE_pd_hooks* hooks = personal_hooks();
  for (int32_t e : listed) {
    if (e < 0x100000) continue;
    PersonalHeadword p{e, std::vector<unsigned char>(size_t{block->wordSize} + 1)};
    uint8_t label = 0;
    // These headwords are fetched before the handle goes to sleep, as the hook is given its awake
    // state. Here 0 means failure, whereas verify reports failure by a value other than 0.
    if (hooks == nullptr || hooks->fillHeadword == nullptr ||
        hooks->fillHeadword(err, &label, p.headword.data(), p.headword.size(), vdb, block->handleId,
                            e) == 0) {
      RESleepDatabase(block->handleId, kHandleIdle, err);
      REErrAPI(err, kReError, -2045, kModEntryList);
      return kReError;
    }
    personal.push_back(std::move(p));
  }
  RESleepDatabase(block->handleId, kHandleIdle, err);
  if (listed.empty()) {
    REErrAPI(err, kReWarning, kWarnNoItem, kModEntryList);
    return err->status;
  }
  if (block->second) copy_bounded(block->second, size_t{block->secondSize} + 1, reached);
  size_t headwordSize = size_t{block->wordSize} + 1;
  // The 64 extra bytes make room for tags, which take up space in the entry's line but not in the
  // headword.
  std::vector<unsigned char> line(headwordSize + 64);
  struct Found {
    int32_t entry;
    std::vector<unsigned char> headword;
    uint8_t label = 0;
  };
  std::vector<Found> found;
  if (rdb->databaseType == 8) {
    // A ring database: the look-up gave each ring's member after the word;
    // the item is the word's own member, so that its entry begins with it.
    if (REWakeDatabase(block->handleId, kModeHeadwords, &rdb, &vdb, err) != 0) {
      REErrAPI(err, kReError, kErrWake, kModEntryList);
      return kReError;
    }
    bool failed = false;
    for (int32_t e : listed) {
      uint32_t own = 0;
      std::string word;
      uint8_t label = 0;
      // Each listed number is traded for the ring member just before it, and the headword and
      // label come from that member too.
      if (!ring_predecessor(rdb, vdb, static_cast<uint32_t>(e), &own, &word, &label)) {
        failed = true;
        break;
      }
      Found f{static_cast<int32_t>(own), std::vector<unsigned char>(headwordSize), label};
      copy_bounded(f.headword.data(), headwordSize, word);
      found.push_back(std::move(f));
    }
    RESleepDatabase(block->handleId, kHandleIdle, err);
    if (failed) {
      REErrSet(err, kReError, -304, kModEntryList);
      REErrAPI(err, kReError, -466, kModEntryList);
      return kReError;
    }
    // Items of one headword and label code are numbered in list order,
    // "bank (1)", "bank (2)", with the whole number, where it fits.
    std::vector<std::string> keys;
    // The keys are taken before any headword is numbered, so adding " (1)" to one item cannot hide
    // it from the items compared later.
    for (const Found& f : found)
      keys.push_back(std::string(reinterpret_cast<const char*>(f.headword.data())) + '\0' +
                     static_cast<char>(f.label));
    for (size_t i = 0; i < found.size(); ++i) {
      size_t same = 0, index = 0;
      for (size_t j = 0; j < found.size(); ++j) {
        if (keys[j] != keys[i]) continue;
        ++same;
        // The count reached at item i itself is its number. For "bank", "river", "bank" with equal
        // labels the indexes are 1, 1 and 2, and "river" stays bare because it occurs once.
        if (j <= i) index = same;
      }
      if (same < 2) continue;
      std::string numbered = std::string(reinterpret_cast<const char*>(found[i].headword.data())) +
                             " (" + std::to_string(index) + ")";
      // With room for 9 bytes "bank (1)" fits, its 8 characters and a terminator; "banks (1)" does
      // not and stays "banks".
      if (numbered.size() < headwordSize) copy_bounded(found[i].headword.data(), headwordSize, numbered);
    }
  }
  // Ring databases have filled the list above, so they get an empty range here.
  for (int32_t e : rdb->databaseType == 8 ? std::vector<int32_t>{} : listed) {
    if (e >= 0x100000) {
      for (PersonalHeadword& p : personal)
        if (p.entry == e) found.push_back(Found{e, std::move(p.headword)});
      continue;
    }
    uint32_t length = 0;
    // The read has its own error record, so what it reports does not overwrite warnings already in
    // the caller's.
    RE_err_rec readErr{};
    if (read_whole_entry(block->handleId, e, line.data(), static_cast<uint32_t>(line.size()),
                         &length, &readErr) == kReError) {
      REErrAPI(err, kReError, -211, kModEntryList);
      return kReError;
    }
    Found f{e, std::vector<unsigned char>(headwordSize)};
    extractWord(line.data(), length, f.headword.data(), headwordSize);
    found.push_back(std::move(f));
  }
  // German: a query with an initial capital (a noun) lists the entries whose
  // headword has one, when there are such; otherwise every entry.
  if (rdb->language == 6 && is_capital(block->word[0])) {
    std::vector<Found> capitals;
    for (const Found& f : found)
      if (is_capital(f.headword[0])) capitals.push_back(f);
    if (!capitals.empty()) found.swap(capitals);
  }
  for (const Found& f : found) {
    // The items stored so far stay valid when the capacity is reached; the rest are dropped with a
    // warning, not an error.
    if (block->count >= block->capacity) {
      REErrAPI(err, kReWarning, kWarnListFull, kModEntryList);
      break;
    }
    RE_entlst_item& item = block->items[block->count++];
    item.entry = f.entry;
    memset(item.data, 0, sizeof item.data);
    item.data[0] = f.label;
    // The full wordSize + 1 bytes are copied, zeros after the text included, so an item's headword
    // must have room for that many.
    memcpy(item.headword, f.headword.data(), headwordSize);
  }
  return err->status;
}
