// How the personal dictionaries of a database handle take part in its
// look-ups, headword lists, parsed entries and entry numbers.
#include "reference/services/personal_hooks.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "reference/core/entry_parser.h"
#include "reference/core/registries.h"
#include "reference/services/personal_container.h"
#include "reference/services/personal_state.h"
#include "reference/services/personal_store.h"
#include "reference/services/personal_syntax.h"

namespace lingu::reference {

namespace {

// Records only the internal code and leaves any error already set with REErrSet as it stands; a
// null record is accepted.
void internal(RE_err_rec* err, int16_t code) {
  if (err != nullptr) err->internalCode = code;
}

// The entries spelled `word` in the sub-dictionaries, with their ordinals.
bool look_up(uint16_t app, std::initializer_list<const PdSection*> sections, const std::string& word,
             uint8_t selection, std::vector<PdFound>* out) {
  // Appends to out without clearing it, so callers can collect several dictionaries in one list.
  // On failure the results found so far stay in it.
  for (const PdSection* s : sections) {
    // A did of 0 means the dictionary has no such sub-dictionary, so there is nothing to search.
    if (s->did == 0) continue;
    size_t before = out->size();
    if (!pd_lookup(app, s->did, word, selection, out)) return false;
    // Only the results added by this section get its ordinal; the ones before it keep theirs.
    // Callers compare these ordinals to tell older edits from newer ones.
    for (size_t i = before; i < out->size(); ++i) (*out)[i].ordinal = s->ordinal;
  }
  return true;
}

uint16_t app_of(const PdHandleElement* h) { return h->shared->state->userDictApp; }

// The personal dictionaries whose texts speak for `entry`: its own for a
// personal entry, every one on the handle for a database entry.
std::vector<PdHandleElement*> owners_of(int16_t handle, int32_t entry) {
  // Numbers from kPersonalBase up carry the did of their headword sub-dictionary as the quotient,
  // with the index within it as the remainder. The result is empty when no dictionary on the
  // handle has that did.
  if (entry < kPersonalBase) return handles_on(handle);
  std::vector<PdHandleElement*> out;
  if (PdHandleElement* h = handle_of_headword_did(handle, static_cast<uint16_t>(entry / kPersonalBase)))
    out.push_back(h);
  return out;
}

// Moves record i to the end of the filled records, keeping the others in
// order; the slot tables move with it.
void drop_record(RfState* s, int16_t i) {
  // Swapping rather than copying keeps each record's text buffer in exactly one slot, so the
  // dropped slot can be filled again. With records A B C D and i = 1 the order becomes A C D B and
  // the count 3.
  for (int16_t k = i; k + 1 < s->slotCount; ++k) {
    std::swap(s->records[k], s->records[k + 1]);
    if (s->slotCaseCodes) std::swap(s->slotCaseCodes[k], s->slotCaseCodes[k + 1]);
    if (s->slotCapitalMaps) {
      std::swap(s->slotCapitalMaps[k][0], s->slotCapitalMaps[k + 1][0]);
      std::swap(s->slotCapitalMaps[k][1], s->slotCapitalMaps[k + 1][1]);
    }
  }
  --s->slotCount;
}

// Whether a candidate's entry was deleted.
bool deleted(int16_t handle, int32_t entry, bool* failed) {
  // Deletion markers are filed under the store key of the entry, the same key its texts have. On a
  // failed look-up the answer is false with *failed set, so callers must test *failed first.
  const int32_t store = PDmakeStoreNum(entry);
  const std::string key = store_key(store);
  if (entry < kPersonalBase) {
    for (PdHandleElement* h : handles_on(handle)) {
      std::vector<PdFound> markers;
      if (!look_up(app_of(h), {&h->record->compTexts, &h->record->editTexts}, key, kPdMarkers,
                   &markers)) {
        *failed = true;
        return false;
      }
      // For a database entry one marker in any personal dictionary on the handle is enough.
      if (!markers.empty()) return true;
    }
    return false;
  }
  std::vector<PdHandleElement*> owner = owners_of(handle, entry);
  // A personal entry whose dictionary is not on this handle counts as deleted, so it drops out of
  // the candidates.
  if (owner.empty()) return true;
  PdHandleElement* h = owner.front();
  // The two text sections are judged one at a time: a marker counts only if the same section holds
  // no positive text for the entry.
  for (const PdSection* s : {&h->record->editTexts, &h->record->compTexts}) {
    std::vector<PdFound> markers, positives;
    if (!look_up(app_of(h), {s}, key, kPdMarkers, &markers)) {
      *failed = true;
      return false;
    }
    if (markers.empty()) continue;
    if (!look_up(app_of(h), {s}, key, kPdPositives, &positives)) {
      *failed = true;
      return false;
    }
    if (positives.empty()) return true;
  }
  return false;
}

// The cut comes before the stripping, so blanks that end up at the cut are stripped as well. Names
// compared with each other must both have gone through here.
std::string cut(const std::string& text) {
  std::string out = text.substr(0, kPdHeadwordLimit);
  PDMStripWhite(&out);
  return out;
}

// Parsed entries are released with free, hence malloc here. The caller owns the copy; null means
// out of memory.
char* copy_text(const std::string& text) {
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  if (copy != nullptr) memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The copy is made before the old text is freed, so a failed allocation leaves the field
// unchanged.
bool replace_text(char** field, const std::string& value) {
  char* copy = copy_text(value);
  if (copy == nullptr) return false;
  free(*field);
  *field = copy;
  return true;
}

// The meaning of `group` (the latest one with that text), or, for an empty
// group, the meaning at the block's entry index; -1 when there is none.
int find_meaning(const RE_etpar_blk* block, const RE_syn_hdr* hdr, const std::string& group) {
  // An empty group means the current meaning, and an index outside the list gives -1 instead of a
  // bad access.
  if (group.empty())
    return block->entryIndex >= 0 && block->entryIndex < hdr->meaningCount ? block->entryIndex : -1;
  // Group names are kept to 64 characters: a longer meaning text is known
  // by its beginning.
  for (int i = hdr->meaningCount - 1; i >= 0; --i) {
    const char* text = hdr->meanings[i]->text;
    if (text != nullptr && group == cut(text)) return i;
  }
  return -1;
}

// Also takes a half-built meaning from calloc, since free accepts null and the synonym count is
// still 0. The pointer in the header's list is not touched; the caller has to take it out.
void free_meaning(RE_mng_elmt* m) {
  free(m->text);
  free(m->secondText);
  free(m->relationName);
  free(m->note);
  for (uint16_t i = 0; i < m->synonymCount; ++i) {
    free(m->synonyms[i]->word);
    free(m->synonyms[i]->label);
    free(m->synonyms[i]);
  }
  free(m->synonyms);
  free(m);
}

// The personal dictionaries of a database handle being closed go first.
void close_on(int16_t handle, RE_err_rec* err) {
  // handles_on returns a list of its own, so REPDdelete can remove elements from the registry
  // during the loop.
  for (PdHandleElement* h : handles_on(handle)) {
    // The changed flags have to be read here, because REPDdelete frees the record below.
    if (h->record->headwordsChanged || h->record->textsChanged)
      REErrSet(err, kReWarning, -2009, kModPdContainer);
    // The close reports into a local record, which keeps its result from overwriting the caller's
    // record and the warning just set there.
    RE_err_rec local{};
    RE_pd_blk block{};
    block.err = &local;
    block.handleId = handle;
    // Closing needs both the shared state and the record, so it must come before REPDdelete, which
    // frees the record and, with the last reference, the state.
    REPDMClose(&block, h->shared->state, h->record, false);
    REPDdelete(h->id);
  }
}

}  // namespace

// Adds the personal headwords matching the word to the records already in the state, then takes
// out all records whose entry was deleted. Errors return at once and leave the records added so
// far in place.
int32_t REPDMVerify(RE_err_rec* err, const unsigned char* word, RE_rdb* rdb, RE_vdb* vdb,
                    RfContext* context, RfState* state, int16_t handle) {
  (void)vdb;
  if (word == nullptr || word[0] == 0) {
    REErrSet(err, kReError, -2017, kModPdHooks);
    return kReError;
  }
  // The length scan is bounded at 65 bytes, so a word without a terminator is not read further.
  std::string text(reinterpret_cast<const char*>(word), strnlen(reinterpret_cast<const char*>(word), 65));
  // A word over the headword limit is no error: the state is left untouched.
  if (text.size() > kPdHeadwordLimit) return kReOk;
  uint8_t caseClass = 0;
  uint32_t map[2];
  // Headwords are looked up by their lowered spelling; the stored case class and capital map
  // restore the capitals for display further down.
  std::string low = pd_lowered(text, rdb->language, &caseClass, map);
  std::vector<PdFound> found;
  for (PdHandleElement* h : handles_on(handle))
    if (!look_up(app_of(h), {&h->record->compHeadwords, &h->record->editHeadwords}, low, kPdAll,
                 &found)) {
      REErrAPI(err, kReError, -2000, kModPdHooks);
      return kReError;
    }
  // Of a headword and its deletion marker, the newer wins.
  std::vector<bool> gone(found.size(), false);
  // Each headword is paired with markers that agree in spelling, capitals, hyphens, store and
  // label; a difference in any of these leaves both standing. An item already beaten takes no part
  // in later pairs.
  for (size_t i = 0; i < found.size(); ++i) {
    for (size_t j = i + 1; j < found.size() && !gone[i]; ++j) {
      if (gone[j]) continue;
      const PdFound& a = found[i];
      const PdFound& b = found[j];
      if (a.negative == b.negative || a.word != b.word || a.caseClass != b.caseClass ||
          a.capitalMap[0] != b.capitalMap[0] || a.capitalMap[1] != b.capitalMap[1] ||
          a.hyphens.bits[0] != b.hyphens.bits[0] || a.hyphens.bits[1] != b.hyphens.bits[1] ||
          a.store != b.store || a.label != b.label)
        continue;
      // The lower ordinal loses, and on a tie the marker loses. A headword at 3 with a marker at 5
      // is gone; with both at 5 the headword stays.
      if (a.ordinal < b.ordinal || (a.ordinal == b.ordinal && a.negative))
        gone[i] = true;
      else
        gone[j] = true;
    }
  }
  const uint16_t capacity = context->recordCapacity;
  for (size_t i = 0; i < found.size(); ++i) {
    const PdFound& f = found[i];
    if (gone[i] || f.negative) continue;
    // Stores of personal entries are relative to their own dictionary, so the did is worked in to
    // make the number unique on the handle. A store of kPersonalBase + 7 found in did 3 becomes 3
    // * kPersonalBase + 7, which owners_of can split again.
    int32_t entry = f.store >= kPersonalBase
                        ? static_cast<int32_t>(f.did) * kPersonalBase + (f.store - kPersonalBase)
                        : f.store;
    // An entry may be found under several spellings or dictionaries, or be in the state already;
    // it takes one record only.
    bool listed = false;
    for (int16_t k = 0; k < state->slotCount; ++k)
      if (state->records[k].entryNumber == static_cast<uint32_t>(entry)) listed = true;
    if (listed) continue;
    // A full record table is reported as an error rather than cutting the list short.
    if (state->slotCount >= capacity || state->records == nullptr) {
      REErrAPI(err, kReError, -2021, kModPdHooks);
      return kReError;
    }
    RfRecord& r = state->records[state->slotCount];
    r.entryNumber = static_cast<uint32_t>(entry);
    r.baseCode = 0;
    r.usage = f.label;
    memset(r.posSet, 0, sizeof r.posSet);
    // The text is shortened to the record's buffer, with one byte kept for the terminator. The
    // higher of the stored and the typed case class decides the capitals shown.
    if (r.text != nullptr && state->recordTextSize > 0) {
      std::string shown = pd_recap(f.word, rdb->language, std::max(f.caseClass, caseClass), f.capitalMap);
      size_t n = std::min(shown.size(), size_t{state->recordTextSize} - 1);
      memcpy(r.text, shown.data(), n);
      r.text[n] = 0;
    }
    // The slot tables are optional, but where present they must be filled at the same index as the
    // record, as drop_record moves them together.
    if (state->slotCaseCodes) state->slotCaseCodes[state->slotCount] = f.caseClass;
    if (state->slotCapitalMaps) {
      state->slotCapitalMaps[state->slotCount][0] = f.capitalMap[0];
      state->slotCapitalMaps[state->slotCount][1] = f.capitalMap[1];
    }
    ++state->slotCount;
  }
  // The entries the user deleted.
  for (int16_t i = 0; i < state->slotCount;) {
    bool failed = false;
    // This check covers the records that were there before the call too, which is how a deletion
    // hides a database entry.
    bool gone_entry = deleted(handle, static_cast<int32_t>(state->records[i].entryNumber), &failed);
    if (failed) {
      REErrAPI(err, kReError, -2000, kModPdHooks);
      return kReError;
    }
    // After a drop the next record sits at i, so i advances only when the record is kept.
    if (gone_entry)
      drop_record(state, i);
    else
      ++i;
  }
  return kReOk;
}

// Fills the headword and label of an entry from its newest personal text. The answer is 1 on
// success and 0 with an internal code on failure.
int32_t PDMfillHwd(RE_err_rec* err, uint8_t* label, unsigned char* headword, size_t size,
                   RE_vdb* vdb, int16_t handle, int32_t entry) {
  (void)vdb;
  std::vector<PdHandleElement*> owner = owners_of(handle, entry);
  if (owner.empty()) {
    internal(err, -2045);
    return 0;
  }
  // For a database entry only the first dictionary on the handle is asked.
  PdHandleElement* h = owner.front();
  std::vector<PdFound> texts;
  if (!look_up(app_of(h), {&h->record->compTexts, &h->record->editTexts},
               store_key(PDmakeStoreNum(entry)), kPdPositives, &texts)) {
    internal(err, -100);
    return 0;
  }
  const PdFound* best = nullptr;
  // On equal ordinals the later result wins, so a text from the edit section is preferred to a
  // compiled one.
  for (const PdFound& f : texts)
    if (best == nullptr || f.ordinal >= best->ordinal) best = &f;
  // Without a personal text the answer is still 1, and label and headword keep what the caller put
  // there.
  if (best == nullptr) return 1;
  std::string text;
  if (!pd_read_text(app_of(h), *best, &text)) {
    internal(err, -100);
    return 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t at = 0, start = 0;
  uint16_t length = 0, code = 0;
  if (!PDMgetCmdBuff(bytes, text.size(), &start, &length, &code)) {
    internal(err, -2045);
    return 0;
  }
  // The content of the first command is taken as the headword, whatever its code. It is limited
  // twice: by the headword limit here and by the caller's buffer below.
  std::string first = text.substr(start, std::min<size_t>(length, kPdHeadwordLimit));
  if (size > 0) {
    size_t n = std::min(first.size(), size - 1);
    memcpy(headword, first.data(), n);
    headword[n] = 0;
  }
  at = start + length;
  while (at < text.size() &&
         PDMgetCmdBuff(bytes + at, text.size() - at, &start, &length, &code)) {
    // With several label commands the last one counts.
    if (code == kCmdLabel) *label = static_cast<uint8_t>(Cfatoi(text.substr(at + start, length).c_str()));
    at += start + length;
    // An empty command may not move the position at all, so one extra byte keeps the loop from
    // standing still.
    if (length == 0) ++at;
  }
  return 1;
}

// Applies the newest personal text to the parsed entry at the block's entry index. Changes made
// before a failure are not undone.
int32_t PDMreviseSynData(RE_etpar_blk* block) {
  if (block->listItems == nullptr || block->entryIndex < 0 || block->entryIndex >= block->itemCount ||
      block->parsed == nullptr)
    return 1;
  const int32_t entry = block->listItems[block->entryIndex].entry;
  const int16_t handle = block->database->handleId;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  RE_err_rec wakeErr{};
  if (REWakeDatabase(handle, kModeIdle, &rdb, &vdb, &wakeErr) != 0) {
    internal(block->err, -2014);
    return 0;
  }
  // From here on each return must go through finish, which puts the database handle back to sleep
  // after the wake above.
  auto finish = [&](int32_t answer) {
    RESleepDatabase(handle, kHandleIdle, &wakeErr);
    return answer;
  };
  if (vdb->personalOrdinal == 0) return finish(1);
  const bool ring = rdb->databaseType == 8;
  const std::string key = store_key(PDmakeStoreNum(entry));
  std::vector<std::pair<PdHandleElement*, PdFound>> markers, positives;
  std::vector<PdHandleElement*> owners = owners_of(handle, entry);
  // Most entries have no text of their own: the markers matter only then.
  for (PdHandleElement* h : owners) {
    std::vector<PdFound> p;
    if (!look_up(app_of(h), {&h->record->compTexts, &h->record->editTexts}, key, kPdPositives, &p)) {
      internal(block->err, -2000);
      return finish(0);
    }
    for (PdFound& f : p) positives.emplace_back(h, f);
  }
  if (positives.empty()) return finish(1);
  for (PdHandleElement* h : owners) {
    std::vector<PdFound> m;
    if (!look_up(app_of(h), {&h->record->compTexts, &h->record->editTexts}, key, kPdMarkers, &m)) {
      internal(block->err, -2000);
      return finish(0);
    }
    for (PdFound& f : m) markers.emplace_back(h, f);
  }
  uint16_t minimum = 0;
  // The newest marker sets the floor for the texts. With texts at 2 and 6 and a marker at 4, only
  // the text at 6 is used; with a marker at 7 the entry stays as parsed. A text level with the
  // marker still counts.
  for (const auto& [h, f] : markers) minimum = std::max(minimum, f.ordinal);
  uint16_t newest = 0;
  bool any = false;
  for (const auto& [h, f] : positives)
    if (f.ordinal >= minimum) {
      newest = std::max(newest, f.ordinal);
      any = true;
    }
  if (!any) return finish(1);
  auto* hdr = static_cast<RE_syn_hdr*>(block->parsed);
  for (const auto& [h, f] : positives) {
    // Several texts can share the newest ordinal, and each of them is applied; older ones are
    // ignored, not merged.
    if (f.ordinal != newest) continue;
    std::string text;
    if (f.altLength >= kPdTextLimit || !pd_read_text(app_of(h), f, &text)) {
      internal(block->err, -2041);
      return finish(0);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t at = 0, start = 0;
    uint16_t length = 0, code = 0;
    while (at < text.size() && PDMgetCmdBuff(bytes + at, text.size() - at, &start, &length, &code)) {
      std::string content = text.substr(at + start, length);
      // The headword is replaced directly. Group and synonym commands, the multiples of 10 within
      // the range, go through the syntax walker in mode 2, which changes the parsed entry instead
      // of the dictionary.
      if (code == kCmdHeadword) {
        if (!replace_text(&hdr->headword, cut(content))) {
          internal(block->err, -2042);
          return finish(0);
        }
      } else if (code >= kCmdAddGroup && code <= kCmdModifyGroup && code % 10 == 0) {
        WalkTarget target;
        target.parser = block;
        // The walker's own error stays local; the caller sees only the internal code -2042.
        RE_err_rec walkErr{};
        if (REPDWalkSyntax(target, content, 2, ring, code, &walkErr) != kReOk) {
          internal(block->err, -2042);
          return finish(0);
        }
      }
      at += start + length;
      if (length == 0) ++at;
    }
  }
  return finish(1);
}

int32_t REPDvalidEntNo(RE_vdb* vdb, int16_t handle, int32_t entry) {
  (void)vdb;
  // Answers for personal numbers only; a database number gives 0.
  if (entry < kPersonalBase) return 0;
  PdHandleElement* h = handle_of_headword_did(handle, static_cast<uint16_t>(entry / kPersonalBase));
  if (h == nullptr) return 0;
  const int32_t index = entry % kPersonalBase;
  // Indexes start at 1, and nextIndex itself is accepted. With nextIndex 9, index 9 is valid while
  // 0 and 10 are not.
  return index >= 1 && index <= h->record->nextIndex ? 1 : 0;
}

// Mode 1 adds a meaning and mode 2 deletes one; modes 3 to 7 each replace a part of it. Both texts
// are cut first, to match the way find_meaning compares.
int32_t PDMReviseMng(RE_err_rec* err, RE_etpar_blk* block, const std::string& groupText,
                     const std::string& valueText, uint16_t mode) {
  auto* hdr = static_cast<RE_syn_hdr*>(block->parsed);
  if (hdr == nullptr) return 0;
  const std::string group = cut(groupText);
  const std::string value = cut(valueText);
  int i = find_meaning(block, hdr, group);
  if (mode == 1) {
    // Adding a named group twice does nothing, so a repeated command is harmless. An empty group
    // name adds a meaning each time.
    if (i >= 0 && !group.empty()) return 1;
    // The zeroed block matters: if one of the copies fails, free_meaning can run over the fields
    // not yet set.
    auto* m = static_cast<RE_mng_elmt*>(calloc(1, sizeof(RE_mng_elmt)));
    if (m == nullptr || (m->text = copy_text(group)) == nullptr ||
        (m->secondText = copy_text("")) == nullptr ||
        (m->relationName = copy_text("Synonyms")) == nullptr) {
      if (m != nullptr) free_meaning(m);
      internal(err, -100);
      return 0;
    }
    // The result goes to a separate pointer because realloc keeps the old array on failure, and
    // the header must go on pointing at it.
    auto* grown = static_cast<RE_mng_elmt**>(
        realloc(hdr->meanings, (static_cast<size_t>(hdr->meaningCount) + 1) * sizeof(RE_mng_elmt*)));
    if (grown == nullptr) {
      free_meaning(m);
      internal(err, -100);
      return 0;
    }
    hdr->meanings = grown;
    hdr->meanings[hdr->meaningCount++] = m;
    return 1;
  }
  // Changing or deleting a meaning that is not there counts as done. PDMReviseSyn treats the same
  // case as an error.
  if (i < 0) return 1;
  RE_mng_elmt* m = hdr->meanings[i];
  bool ok = true;
  switch (mode) {
    case 2:
      free_meaning(m);
      for (int k = i; k + 1 < hdr->meaningCount; ++k) hdr->meanings[k] = hdr->meanings[k + 1];
      --hdr->meaningCount;
      // Keeps the default within the shortened list: with three meanings and default 2, a deletion
      // leaves two and the default becomes 0.
      if (hdr->defaultMeaning >= hdr->meaningCount) hdr->defaultMeaning = 0;
      break;
    case 3: ok = replace_text(&m->secondText, value); break;
    case 4:
      // Mode 4 keeps the value as the relation's name and also its number as the code; mode 5 sets
      // the code alone.
      ok = replace_text(&m->relationName, value);
      m->relationCode = static_cast<uint16_t>(Cfatoi(value.c_str()));
      break;
    case 5: m->relationCode = static_cast<uint16_t>(Cfatoi(value.c_str())); break;
    case 6: ok = replace_text(&m->note, value); break;
    case 7: ok = replace_text(&m->text, value); break;
    default: break;
  }
  if (!ok) internal(err, -100);
  return ok ? 1 : 0;
}

int32_t PDMReviseSyn(RE_err_rec* err, RE_etpar_blk* block, bool ring, const std::string& groupText,
                     const std::string& synonymText, const std::string& valueText, uint16_t mode) {
  auto* hdr = static_cast<RE_syn_hdr*>(block->parsed);
  if (hdr == nullptr) return 0;
  const std::string group = cut(groupText);
  const std::string synonym = cut(synonymText);
  const std::string value = cut(valueText);
  // A ring database takes the meaning at the entry index and ignores the group. Elsewhere an empty
  // group is swapped for a one-byte text, so that find_meaning does not fall back to the entry
  // index.
  int i = ring ? (block->entryIndex >= 0 && block->entryIndex < hdr->meaningCount ? block->entryIndex : -1)
               : find_meaning(block, hdr, group.empty() ? std::string("\x01") : group);
  if (i < 0) {
    internal(err, -2044);
    return 0;
  }
  RE_mng_elmt* m = hdr->meanings[i];
  if (mode == kCmdAddSynonyms) {
    // A synonym already present, an empty one, or one equal to the block's list word is skipped
    // with success.
    for (uint16_t k = 0; k < m->synonymCount; ++k)
      if (m->synonyms[k]->word != nullptr && synonym == m->synonyms[k]->word) return 1;
    if (synonym.empty()) return 1;
    if (block->listWord != nullptr && synonym == reinterpret_cast<const char*>(block->listWord)) return 1;
    auto* s = static_cast<RE_syn_elmt*>(calloc(1, sizeof(RE_syn_elmt)));
    if (s == nullptr || (s->word = copy_text(synonym)) == nullptr) {
      free(s);
      internal(err, -100);
      return 0;
    }
    auto* grown = static_cast<RE_syn_elmt**>(
        realloc(m->synonyms, (size_t{m->synonymCount} + 1) * sizeof(RE_syn_elmt*)));
    if (grown == nullptr) {
      free(s->word);
      free(s);
      internal(err, -100);
      return 0;
    }
    // The grown array is stored before the count rises, so the count never covers a slot that does
    // not exist.
    m->synonyms = grown;
    m->synonyms[m->synonymCount++] = s;
    return 1;
  }
  for (uint16_t k = 0; k < m->synonymCount; ++k) {
    RE_syn_elmt* s = m->synonyms[k];
    if (s->word == nullptr || synonym != s->word) continue;
    switch (mode) {
      case kCmdDeleteSynonyms:
        // The element is freed and its slot closed up, then the method returns at once, because s
        // and the loop's index no longer fit the list. Only the first match is deleted, while the
        // modes below change each synonym with that word.
        free(s->word);
        free(s->label);
        free(s);
        for (uint16_t j = k; j + 1 < m->synonymCount; ++j) m->synonyms[j] = m->synonyms[j + 1];
        --m->synonymCount;
        return 1;
      case 8:
        if (!replace_text(&s->label, value)) {
          internal(err, -100);
          return 0;
        }
        break;
      case 9: s->relationCode = Cfatoi(value.c_str()); break;
      case 10:
        s->referenceFlag = 1;
        s->referenceNumber = Cfatol(value.c_str());
        break;
      default: break;
    }
  }
  return 1;
}

// The table is static because the core keeps working through its address. Repeated calls find that
// address registered and do nothing.
void install_personal_hooks() {
  static const RE_pd_hooks hooks{REPDMVerify, PDMfillHwd, PDMreviseSynData, REPDvalidEntNo, close_on};
  if (personal_hooks() != &hooks) RESetPersonalHooks(&hooks);
}

}  // namespace lingu::reference
