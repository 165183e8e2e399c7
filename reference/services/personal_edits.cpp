// New entries, deletions and changes of a personal dictionary. Every entry
// is a headword entry (label code and store number in its data bytes) and a
// text entry keyed by the store number, holding the entry's command text.
// Edits go to the editable sub-dictionaries only; what lies in the
// compressed ones is hidden by deletion markers.
#include "reference/services/personal_edits.h"

#include <cstring>
#include <vector>

#include "engine/userdict/edit_requests.h"
#include "reference/core/registries.h"
#include "reference/services/personal_store.h"
#include "reference/services/personal_syntax.h"

namespace lingu::reference {

namespace {

// These codes go into the error record, while the functions themselves return only kReOk or
// kReError, so a caller that needs the reason must read the record.
constexpr int16_t kErrEditMemory = -2000;
constexpr int16_t kErrEditFull = -2006;
constexpr int16_t kErrEditWake = -2014;
constexpr int16_t kErrEditSleep = -2015;
constexpr int16_t kErrEditCounter = -2020;
constexpr int16_t kErrEditFailed = -2021;
constexpr int16_t kErrEditText = -2024;
constexpr int16_t kErrEditRefused = -2026;
constexpr int16_t kErrEditLookup = -2034;
constexpr int16_t kErrEditRing = -2035;
constexpr int16_t kErrEditMissing = -2036;
constexpr int16_t kErrEditFind = -2040;

// Records the code and hands back kReError, so a check can report and leave in one statement.
// Calls may nest: REPDMAdd refuses again with its own code after edit_headword or store_text has
// already refused on the same record.
int32_t refuse(RE_err_rec* err, int16_t code) {
  REErrAPI(err, kReError, code, kModPdEdits);
  return kReError;
}

// Both store-full and store-low become the one "full" code, whichever operation met them. Other
// engine codes are replaced by the caller's own.
int16_t engine_code(uint16_t code, int16_t otherwise) {
  return code == kPdStoreFull || code == kPdStoreLow ? kErrEditFull : otherwise;
}

// The entries spelled `word` in the sub-dictionaries `sections`, each with
// its sub-dictionary's ordinal.
bool look_up(const PdState* state, std::initializer_list<const PdSection*> sections,
             const std::string& word, uint8_t selection, std::vector<PdFound>* out) {
  for (const PdSection* s : sections) {
    // A did of 0 means the dictionary lacks this sub-dictionary; that is skipped, not treated as a
    // failed look-up.
    if (s->did == 0) continue;
    // The vector collects results across sections, so only the entries added by this pass get this
    // section's ordinal; those before the mark keep theirs.
    size_t before = out->size();
    if (!pd_lookup(state->userDictApp, s->did, word, selection, out)) return false;
    for (size_t i = before; i < out->size(); ++i) (*out)[i].ordinal = s->ordinal;
  }
  return true;
}

// Headword entry of this dictionary with the word, polarity, store and
// label; the sub-dictionary it lies in (0 none, 1 editable, 2 compressed),
// or -1 when the look-up failed.
int find_headword(const PdState* state, const PdRecord* record, const std::string& word,
                  bool marker, int32_t store, uint8_t label, uint8_t* foundLabel = nullptr) {
  std::vector<PdFound> found;
  // The editable section is searched first, so a match in both sections is reported as 1, the one
  // that can be edited directly.
  if (!look_up(state, {&record->editHeadwords, &record->compHeadwords}, word,
               marker ? kPdMarkers : kPdPositives, &found))
    return -1;
  for (const PdFound& f : found) {
    if ((f.negative != 0) != marker) continue;
    // A store or label of 0 acts as a wildcard. With label 0 the first entry of that store
    // matches, and foundLabel tells the caller which label it really has.
    if (store != 0 && f.store != store) continue;
    if (label != 0 && f.label != label) continue;
    if (foundLabel != nullptr) *foundLabel = f.label;
    // Only two sections were searched, so a match outside the editable one must be in the
    // compressed one.
    return f.did == record->editHeadwords.did ? 1 : 2;
  }
  return 0;
}

// Adds (2) or removes (3) a headword entry in the editable sub-dictionary.
int32_t edit_headword(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                      bool marker, uint16_t operation, int32_t store, uint8_t label) {
  if (record->editHeadwords.did == 0) return refuse(err, kErrEditFailed);
  uint8_t caseClass = 0;
  uint32_t map[2];
  PdEdit e;
  // The word is keyed in lower case while the case class and map carry its capitals. Callers
  // therefore pass the word as typed here and use the lowered form only for look-ups.
  e.word = pd_lowered(word, state->language, &caseClass, map);
  e.negative = marker;
  e.caseClass = caseClass;
  e.capitalMap[0] = map[0];
  e.capitalMap[1] = map[1];
  e.label = label;
  e.store = store;
  uint16_t code = pd_edit(state->userDictApp, record->editHeadwords.did, e, operation,
                          &record->fillLevel);
  if (code != 0) return refuse(err, engine_code(code, kErrEditFailed));
  // Additions and removals both count as a change, and only once the engine has accepted the edit.
  ++record->headwordChanges;
  record->headwordsChanged = 1;
  return kReOk;
}

// A word fit to be a headword: 1 to 64 letters, no markup.
bool usable_word(const std::string& word) {
  if (word.empty() || word.size() > kPdHeadwordLimit) return false;
  // Unsigned, so that bytes from 0x80 up do not turn negative and fail the control character test.
  // Angle brackets are barred because REPDMAdd places the word between tags in the entry text.
  for (unsigned char c : word)
    if (c < 0x20 || c == '<' || c == '>') return false;
  return true;
}

// The entry's texts in this dictionary.
bool texts_of(const PdState* state, const PdRecord* record, int32_t store, uint8_t selection,
              std::vector<PdFound>* out) {
  return look_up(state, {&record->compTexts, &record->editTexts}, store_key(store), selection, out);
}

// Stores a text: with `isNew` a positive text is added; without, the
// entry's positive text in the editable sub-dictionary is removed first and
// (unless `removeOnly`) a deletion marker added.
int32_t store_text(RE_err_rec* err, PdState* state, PdRecord* record, int32_t store,
                   const std::string* text, bool isNew, bool removeOnly) {
  if (record->editTexts.did == 0) return refuse(err, kErrEditText);
  const std::string key = store_key(store);
  // Three uses: isNew adds a positive text; neither flag removes the editable text and adds a
  // marker; removeOnly without isNew stops after the removal, which REPDMModify needs before it
  // writes a replacement.
  if (!isNew) {
    std::vector<PdFound> found;
    if (!look_up(state, {&record->editTexts}, key, kPdPositives, &found))
      return refuse(err, kErrEditFind);
    // Each positive text found under the key is removed, using the store and label it was found
    // with.
    for (const PdFound& f : found) {
      if (f.negative) continue;
      PdEdit e;
      e.word = key;
      e.store = f.store;
      e.label = f.label;
      uint16_t code = pd_edit(state->userDictApp, record->editTexts.did, e, kPdEditDelete,
                              &record->fillLevel);
      if (code != 0) return refuse(err, engine_code(code, kErrEditText));
      record->textsChanged = 1;
    }
  }
  if (removeOnly) return kReOk;
  PdEdit e;
  e.word = key;
  e.negative = !isNew;
  e.text = text;
  e.store = store;
  uint16_t code = pd_edit(state->userDictApp, record->editTexts.did, e, kPdEditAdd, &record->fillLevel);
  if (code != 0) return refuse(err, engine_code(code, kErrEditText));
  // A deletion marker is counted here too, but a removal is not: it only sets textsChanged.
  ++record->textAdditions;
  record->textsChanged = 1;
  return kReOk;
}

// The dictionary's newest positive text of the entry, and whether it lies
// in the editable sub-dictionary. False when it cannot be read.
bool current_text(const PdState* state, const PdRecord* record, int32_t store, std::string* text,
                  bool* editable, bool* found) {
  std::vector<PdFound> texts;
  *found = false;
  if (!texts_of(state, record, store, kPdPositives, &texts)) return false;
  const PdFound* best = nullptr;
  // On equal ordinals the later one in the list wins: with 3, 4, 4 the second 4 is taken.
  for (const PdFound& f : texts)
    if (!f.negative && (best == nullptr || f.ordinal >= best->ordinal)) best = &f;
  // Having no text is a success with found false; text and editable stay untouched, so the caller
  // must initialise them.
  if (best == nullptr) return true;
  *found = true;
  *editable = best->did == record->editTexts.did;
  return pd_read_text(state->userDictApp, *best, text);
}

// Wakes the database when its records are not needed. Each success must be matched by a
// RESleepDatabase call.
bool wake_database(int16_t handle, RE_err_rec* err) {
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  return REWakeDatabase(handle, kModeIdle, &rdb, &vdb, err) == 0;
}

}  // namespace

int32_t PDMaddSyn(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label) {
  if (!usable_word(word)) return refuse(err, kErrEditFailed);
  uint8_t caseClass = 0;
  uint32_t map[2];
  std::string low = pd_lowered(word, state->language, &caseClass, map);
  // A word deleted earlier comes back: its marker goes.
  int marker = find_headword(state, record, low, true, store, label);
  // From here the two positions decide. Marker 1 and positive 2: the marker has been removed, the
  // compressed entry shows again and nothing is added. Marker 2 and positive 2: the compressed
  // marker cannot be removed, so a fresh positive goes into the editable section.
  if (marker < 0) return refuse(err, kErrEditLookup);
  if (marker == 1 &&
      edit_headword(err, state, record, word, true, kPdEditDelete, store, label) != kReOk)
    return kReError;
  int positive = find_headword(state, record, low, false, store, label);
  if (positive < 0) return refuse(err, kErrEditLookup);
  if (positive != 0 && marker != 2) return kReOk;
  if (positive == 1) return kReOk;
  return edit_headword(err, state, record, word, false, kPdEditAdd, store, label);
}

int32_t PDMdelSyn(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label) {
  // PDMaddSyn refuses such a word, so there is nothing to delete and this counts as success, as
  // does a word that is not found.
  if (!usable_word(word)) return kReOk;
  uint8_t caseClass = 0;
  uint32_t map[2];
  std::string low = pd_lowered(word, state->language, &caseClass, map);
  int positive = find_headword(state, record, low, false, store, label);
  if (positive < 0) return refuse(err, kErrEditLookup);
  // An editable entry is removed outright; a compressed one cannot be changed in place, so a
  // marker in the editable section hides it.
  if (positive == 1) return edit_headword(err, state, record, word, false, kPdEditDelete, store, label);
  if (positive == 2) return edit_headword(err, state, record, word, true, kPdEditAdd, store, label);
  return kReOk;
}

int32_t PDMaddGrp(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label, bool ring) {
  // Ring dictionaries take no group edits, so nothing is touched; otherwise a group member is
  // handled just like a synonym.
  if (ring) return refuse(err, kErrEditRing);
  return PDMaddSyn(err, state, record, word, store, label);
}

int32_t PDMdelGrp(RE_err_rec* err, PdState* state, PdRecord* record, const std::string& word,
                  int32_t store, uint8_t label, bool ring) {
  if (ring) return refuse(err, kErrEditRing);
  return PDMdelSyn(err, state, record, word, store, label);
}

int32_t REPDMAdd(RE_pdedit_blk* block, PdState* state, PdRecord* record, bool isNew) {
  RE_err_rec* err = block->err;
  // The database is not awake if this fails, so the return bypasses finish; later returns must go
  // through it.
  if (!wake_database(record->dbHandle, err)) return refuse(err, kErrEditCounter);
  // Puts the database back to sleep on the way out. The sleep error goes to a local record so it
  // cannot overwrite an earlier reason, and it changes the answer only when the work had
  // succeeded.
  auto finish = [&](int32_t answer) {
    RE_err_rec local{};
    if (RESleepDatabase(record->dbHandle, kHandleIdle, &local) != 0 && answer == kReOk)
      return refuse(err, kErrEditSleep);
    return answer;
  };
  // Both sections are checked before the first edit, since an entry needs its headword and its
  // text.
  if (record->editHeadwords.did == 0 || record->editTexts.did == 0)
    return finish(refuse(err, kErrEditFailed));
  // Bounded by the field size, because a headword that fills the field may have no terminator.
  std::string headword(block->headword, strnlen(block->headword, sizeof block->headword));
  const uint8_t label = static_cast<uint8_t>(block->labelCode & 0xFF);
  int32_t store = 0;
  int32_t index = 0;
  bool personal = false;
  if (isNew) {
    // The index must stay below kPersonalBase, or it would run into the next multiple in the entry
    // number. With nextIndex at kPersonalBase - 2 the last index is given out; the call after that
    // is refused.
    if (record->nextIndex + 1 >= kPersonalBase) return finish(refuse(err, kErrEditCounter));
    if (!usable_word(headword)) return finish(refuse(err, kErrEditFailed));
    index = record->nextIndex + 1;
    store = kPersonalBase + index;
  } else {
    store = PDmakeStoreNum(block->entryNumber);
    // New entries are numbered did * kPersonalBase + index with both at least 1, so they lie above
    // the base.
    personal = block->entryNumber > kPersonalBase;
  }
  // The headword entry: a new one, or what hides the deleted one.
  bool headwordEdited = false;
  bool removed = false;
  if (isNew) {
    if (edit_headword(err, state, record, headword, false, kPdEditAdd, store, label) != kReOk)
      return finish(kReError);
    headwordEdited = true;
  } else if (usable_word(headword)) {
    uint8_t caseClass = 0;
    uint32_t map[2];
    std::string low = pd_lowered(headword, state->language, &caseClass, map);
    // Preset because find_headword writes it only on a match. If the given label is 0, it takes
    // the entry's real label for the delete or marker below.
    uint8_t stored = label;
    // An entry from outside the personal range is not looked up; it goes straight to the marker
    // branch.
    int where = personal ? find_headword(state, record, low, false, store, label, &stored) : 0;
    if (where < 0) return finish(refuse(err, kErrEditLookup));
    if (where == 1) {
      if (edit_headword(err, state, record, headword, false, kPdEditDelete, store, stored) != kReOk)
        return finish(refuse(err, kErrEditFailed));
      removed = true;
    } else if (find_headword(state, record, low, true, store, stored) != 1) {
      if (edit_headword(err, state, record, headword, true, kPdEditAdd, store, stored) != kReOk)
        return finish(refuse(err, kErrEditFailed));
    }
    headwordEdited = !removed;
  }
  if (isNew) {
    // Advanced only once the headword is stored. If the text then fails the number is not taken
    // back, so it is not given out twice.
    ++record->nextIndex;
    if (headword.size() > record->longestHeadword)
      record->longestHeadword = static_cast<uint16_t>(headword.size());
    // The caller's number carries the sub-dictionary's did, unlike the store number: did 3 and
    // index 7 give 3 * kPersonalBase + 7, while the store is kPersonalBase + 7.
    block->entryNumber = static_cast<int32_t>(record->editHeadwords.did) * kPersonalBase + index;
  }
  // The text: the new entry's own, or a deletion marker.
  std::string text;
  if (isNew) text = "<HWD>" + headword + "<HWD><HPOS>" + std::to_string(label) + "<HPOS>";
  if (store_text(err, state, record, store, isNew ? &text : nullptr, isNew, false) != kReOk) {
    // Takes the new headword out again so that it does not stay behind without a text.
    if (isNew && headwordEdited)
      edit_headword(err, state, record, headword, false, kPdEditDelete, store, label);
    return finish(refuse(err, kErrEditFailed));
  }
  return finish(kReOk);
}

int32_t REPDMModify(RE_pdedit_blk* block, PdState* state, PdRecord* record, uint16_t command) {
  RE_err_rec* err = block->err;
  if (block->entryNumber < 1 || block->commandText == nullptr || block->commandText[0] == 0)
    return refuse(err, kErrEditMissing);
  size_t fieldsLength = strnlen(block->commandText, kPdTextLimit);
  // A length equal to the limit means no terminator was found within it, so the text is refused,
  // not cut short.
  if (fieldsLength >= kPdTextLimit) return refuse(err, kErrEditFailed);
  std::string fields(block->commandText, fieldsLength);
  const char* tag = command_tag(command);
  if (tag == nullptr) return refuse(err, kErrEditRefused);
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(record->dbHandle, kModeIdle, &rdb, &vdb, err) != 0)
    return refuse(err, kErrEditWake);
  auto finish = [&](int32_t answer) {
    RE_err_rec local{};
    if (RESleepDatabase(record->dbHandle, kHandleIdle, &local) != 0 && answer == kReOk)
      return refuse(err, kErrEditSleep);
    return answer;
  };
  const bool ring = rdb->databaseType == 8;
  const uint8_t label = static_cast<uint8_t>(block->labelCode & 0xFF);
  const int32_t store = PDmakeStoreNum(block->entryNumber);
  // This walk gets a target without state or record and runs before the first edit, so fields with
  // bad syntax are refused while the dictionary is still unchanged.
  WalkTarget check;
  if (REPDWalkSyntax(check, fields, 3, ring, command, err) != kReOk)
    return finish(refuse(err, kErrEditRefused));
  if (record->editTexts.did == 0) return finish(refuse(err, kErrEditFailed));
  std::string current;
  bool editable = false, found = false;
  if (!current_text(state, record, store, &current, &editable, &found))
    return finish(refuse(err, kErrEditFind));
  if (current.size() >= kPdTextLimit) return finish(refuse(err, kErrEditFailed));
  // The new command is appended to the whole existing text, which is then stored anew; an entry
  // without a text starts from an empty string.
  std::string text = current + tag + fields;
  if (text.size() >= kPdTextLimit) return finish(refuse(err, kErrEditFailed));
  // Only an editable text is removed first; a compressed one stays where it is. The old text is
  // kept in current so it can be put back if the next step fails.
  if (found && editable && store_text(err, state, record, store, nullptr, false, true) != kReOk)
    return finish(refuse(err, kErrEditFailed));
  if (store_text(err, state, record, store, &text, true, false) != kReOk) {
    // The text it replaced comes back.
    if (found && editable) store_text(err, state, record, store, &current, true, false);
    return finish(refuse(err, kErrEditFailed));
  }
  // The second walk covers the same fields but carries the dictionary, store and label, so
  // whatever it changes comes after the new text is in place.
  WalkTarget upkeep;
  upkeep.state = state;
  upkeep.record = record;
  upkeep.store = store;
  upkeep.label = label;
  if (REPDWalkSyntax(upkeep, fields, 1, ring, command, err) != kReOk)
    return finish(refuse(err, kErrEditRefused));
  (void)kErrEditMemory;
  return finish(kReOk);
}

}  // namespace lingu::reference
