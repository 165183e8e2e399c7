// REsrcsmt and the preparation of a concept query's terms.
#include "reference/services/search/concept_query.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "reference/core/calls.h"
#include "reference/core/engine_lock.h"
#include "reference/core/entry_list.h"
#include "reference/core/entry_text.h"
#include "reference/core/registries.h"
#include "reference/services/search/concept_terms.h"
#include "reference/services/search/inflection_model.h"
#include "reference/services/search/search_query.h"

namespace lingu::reference::concept_query {

namespace {

// Owns the state of each running query, keyed by the address of the caller's block. The weight
// pointers that REsrcsmt puts into the block point into this state, so erasing an entry
// invalidates them. REsrcsmt changes the map while holding the engine lock; concept_state takes no
// lock of its own.
std::map<const RE_concept_blk*, std::unique_ptr<ConceptState>>& states() {
  static std::map<const RE_concept_blk*, std::unique_ptr<ConceptState>> s;
  return s;
}

// Shell sort with the gaps n / 2, n / 4, ... 1, exchanging while the earlier
// element is greater.
template <typename T, typename Greater>
void shell_sort(std::vector<T>* v, Greater greater) {
  const std::size_t n = v->size();
  // Exchanges across a gap do not keep equal elements in order, so a caller that needs a fixed
  // order must break ties in `greater`. With fewer than two elements the gap starts at 0 and
  // nothing happens.
  for (std::size_t gap = n / 2; gap > 0; gap /= 2)
    for (std::size_t i = gap; i < n; ++i)
      for (std::size_t j = i; j >= gap && greater((*v)[j - gap], (*v)[j]); j -= gap)
        std::swap((*v)[j - gap], (*v)[j]);
}

// Borrowed views of the woken database's tables; nothing here owns memory. An empty table is a
// null pointer with size 0.
struct Database {
  const unsigned char* stop = nullptr;
  std::size_t stopSize = 0;
  const unsigned char* abbreviations = nullptr;
  std::size_t abbreviationsSize = 0;
  bool nulSeparated = false;
  uint16_t language = 16;
};

// False means only that the list is full, which callers take as the sign to stop adding. An empty
// text is skipped and counts as success.
bool add_term(std::vector<ConceptTerm>* terms, const std::string& text, uint16_t sentence,
              RE_err_rec* err) {
  if (text.empty()) return true;
  if (terms->size() >= kMaxTerms) {
    REErrSet(err, kReWarning, kWarnTermsDropped, kModConcept);
    return false;
  }
  terms->push_back({text, sentence, 0});
  return true;
}

void add_base_forms(RE_concept_blk* block, std::vector<ConceptTerm>* terms, RE_err_rec* err) {
  const RE_path_rec* path = block->database->path;
  InflectionModel model;
  // Base forms are optional: without a directory or a working model the query goes on, with a
  // warning.
  if (path == nullptr || path->directory == nullptr || REInInit(&model, path->directory) != 0) {
    REErrSet(err, kReWarning, kWarnNoBaseForms, kModConcept);
    return;
  }
  model.mode = 1;
  // The count is fixed before anything is appended, so base forms are not themselves reduced
  // again.
  const std::size_t read = terms->size();
  for (std::size_t i = 0; i < read; ++i) {
    model.results.clear();
    int32_t answer = REInfBas((*terms)[i].text, &model);
    if (answer == 8) {
      REErrSet(err, kReWarning, kWarnNoBaseForms, kModConcept);
      break;
    }
    // Must be a copy: add_term can make the vector reallocate, which would leave a reference
    // dangling.
    const ConceptTerm term = (*terms)[i];
    for (const InflectionResult& r : model.results) {
      std::string base;
      for (char c : r.text) base.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
      // A base form equal to its word adds nothing. The others inherit the word's sentence and
      // carry kDerived, which makes ComputeCQT count them for less.
      if (base != term.text && !add_term(terms, base, static_cast<uint16_t>(term.sentence | kDerived), err))
        break;
    }
  }
  REInTerm(&model);
}

// The companion database's lines for each term present when the step began.
void AddRelatedWords(RE_concept_blk* block, std::vector<ConceptTerm>* terms, RE_err_rec* err) {
  const RE_path_rec* second = block->database->secondPath;
  if (second == nullptr || second->directory == nullptr || second->directory[0] == 0 ||
      block->application == nullptr) {
    REErrSet(err, kReWarning, kErrRelated, kModConcept);
    return;
  }
  RE_db_blk* db = nullptr;
  RE_entlst_blk* list = nullptr;
  RE_ent_blk* entry = nullptr;
  RE_path_rec path = *second;
  // Used on every way out once the database block exists. It frees the entry and list blocks
  // before the database block they were opened on, and skips whatever was never allocated.
  auto release = [&] {
    if (entry) REmemory(reinterpret_cast<void**>(&entry), nullptr, kReEntBlock, kCmdClose, 0);
    if (list) REmemory(reinterpret_cast<void**>(&list), nullptr, kReEntLstBlock, kCmdClose, 0);
    if (db) {
      if (db->handleId != 0) REdb(db, kFunctionDefault, kCmdClose);
      REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, kCmdClose, 0);
    }
  };
  if (REmemory(reinterpret_cast<void**>(&db), block->application, kReDbBlock, kCmdOpen, 0) != 0) {
    REErrSet(err, kReWarning, kErrRelated, kModConcept);
    return;
  }
  db->path = &path;
  db->requestedMask = 128;
  db->progress = block->database->progress;
  if (REdb(db, kFunctionDefault, kCmdOpen) != 0) {
    // Keeps release from closing a database that did not open.
    db->handleId = 0;
    REErrSet(err, kReWarning, kErrRelated, kModConcept);
    release();
    return;
  }
  if (REmemory(reinterpret_cast<void**>(&entry), db, kReEntBlock, kCmdOpen, 2049) != 0 ||
      REmemory(reinterpret_cast<void**>(&list), db, kReEntLstBlock, kCmdOpen, 0) != 0) {
    REErrSet(err, kReWarning, kErrRelated, kModConcept);
    release();
    return;
  }
  // Only terms present now are looked up; the related words appended below are not followed
  // further.
  const std::size_t present = terms->size();
  for (std::size_t i = 0; i < present; ++i) {
    const ConceptTerm term = (*terms)[i];
    // The word and its NUL must fit into the list's word buffer.
    if (term.text.size() >= list->wordSize) continue;
    std::memcpy(list->word, term.text.c_str(), term.text.size() + 1);
    list->handleId = db->handleId;
    int32_t answer = REentlst(list, 240, kCmdOpen);
    const bool found = answer != kReError && list->count > 0;
    // The entry number is taken out before the list is closed.
    const int32_t first = found ? list->items[0].entry : 0;
    REentlst(list, 240, kCmdClose);
    if (!found) continue;
    entry->entry = first;
    entry->handleId = db->handleId;
    if (REentry(entry, 495, kCmdOpen) == kReError) continue;
    std::string text(reinterpret_cast<const char*>(entry->text), entry->textLength);
    REentry(entry, 495, kCmdClose);
    // The entry's first line is skipped and every further line becomes a term: "car\nauto\nmotor"
    // adds "auto" and "motor". Empty lines are dropped by add_term.
    std::size_t at = text.find('\n');
    while (at != std::string::npos && at + 1 < text.size()) {
      std::size_t end = text.find('\n', at + 1);
      std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
      if (!add_term(terms, line, static_cast<uint16_t>(term.sentence | kDerived), err)) break;
      at = end;
    }
  }
  release();
}

int32_t PrepareQuery(RE_concept_blk* block, ConceptState* state, const Database& d, RE_err_rec* err) {
  std::vector<ConceptTerm>& terms = state->terms;
  terms.clear();
  const std::string query(reinterpret_cast<const char*>(block->search->query),
                          strnlen(reinterpret_cast<const char*>(block->search->query), 1024));
  std::string term;
  uint16_t sentence = 0;
  const char* text = query.c_str();
  // The text is passed on the first call only; null then asks for the next term of the same text,
  // and a negative answer ends the loop. `query` has to outlive the loop.
  while (GetQueryTerm(text, &term, &sentence, d.language, d.abbreviations, d.abbreviationsSize,
                      d.nulSeparated) >= 0) {
    text = nullptr;
    if (!add_term(&terms, term, static_cast<uint16_t>(sentence & 0x1FFF), err)) break;
  }
  if (terms.empty()) return kReError;
  add_base_forms(block, &terms, err);
  std::vector<std::string> distinct;
  for (const ConceptTerm& t : terms) distinct.push_back(t.text);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  // Related words are added only to short queries. Distinct spellings are counted, base forms
  // included, so a repeated word does not use up the allowance of 10.
  if (distinct.size() <= 10 && block->relatedWords) AddRelatedWords(block, &terms, err);
  const std::size_t count = terms.size();
  // The limit grows with the number of terms: up to 50 terms give 51, 51 terms give 11 / 4 + 51 =
  // 53, and 90 terms give 63.
  const int16_t limit = static_cast<int16_t>(count <= 50 ? 51 : (count - 40) / 4 + 51);
  if (RemoveStopwords(&terms, d.stop, d.stopSize, limit) == 0) {
    REErrAPI(err, kReError, kErrAllStopWords, kModConcept);
    return kReError;
  }
  return kReOk;
}

// The order of the steps matters. The word sort merges duplicates and hands out ids, the sentence
// sort puts neighbours side by side as ComputeCQT expects, and only then can the terms return to
// id order.
void ConceptStage1(ConceptState* state) {
  SortQueryWords(&state->terms);
  SortQuerySentences(&state->terms);
  state->queryWeights = ComputeCQT(state->terms);
  // The terms in id order, so that a term's index is its id.
  shell_sort(&state->terms, [](const ConceptTerm& a, const ConceptTerm& b) { return a.id > b.id; });
}

}  // namespace

ConceptState* concept_state(const RE_concept_blk* block) {
  auto it = states().find(block);
  return it == states().end() ? nullptr : it->second.get();
}

std::size_t RemoveStopwords(std::vector<ConceptTerm>* terms, const unsigned char* list,
                            std::size_t listSize, int16_t limit) {
  for (std::size_t i = 0; i < terms->size();) {
    const auto* w = reinterpret_cast<const unsigned char*>((*terms)[i].text.c_str());
    // The last term fills the gap and `i` stays, so the moved term is tested as well. This loses
    // the order of the terms, which SortQueryWords later sets anew.
    if (search::is_common(w) || search::IsCommonWord(list, listSize, w, limit)) {
      (*terms)[i] = terms->back();
      terms->pop_back();
    } else {
      ++i;
    }
  }
  return terms->size();
}

void SortQueryWords(std::vector<ConceptTerm>* terms) {
  shell_sort(terms, [](const ConceptTerm& a, const ConceptTerm& b) { return a.text > b.text; });
  std::vector<ConceptTerm> merged;
  for (const ConceptTerm& t : *terms) {
    if (!merged.empty() && merged.back().text == t.text) {
      // Taking the smaller raw value also means that, within one sentence, a word that was typed
      // wins over the same word marked kDerived.
      merged.back().sentence = std::min(merged.back().sentence, t.sentence);
      continue;
    }
    merged.push_back(t);
    // The id is the position in the merged list, so ids run from 0 without gaps.
    merged.back().id = static_cast<uint16_t>(merged.size() - 1);
  }
  *terms = merged;
}

void SortQuerySentences(std::vector<ConceptTerm>* terms) {
  shell_sort(terms, [](const ConceptTerm& a, const ConceptTerm& b) {
    uint16_t x = a.sentence & 0x0FFF, y = b.sentence & 0x0FFF;
    // The id breaks ties, which makes the order within a sentence definite.
    return x != y ? x > y : a.id > b.id;
  });
}

// Gives each id a weight from how close its nearest neighbouring term is. The input must be sorted
// by sentence, because both the counting and the neighbour search rely on adjacent elements.
std::vector<float> ComputeCQT(const std::vector<ConceptTerm>& terms) {
  uint16_t highest = 0;
  uint16_t ids = 0;
  for (const ConceptTerm& t : terms) {
    highest = std::max<uint16_t>(highest, t.sentence & 0x1FFF);
    ids = std::max<uint16_t>(ids, static_cast<uint16_t>(t.id + 1));
  }
  std::vector<uint16_t> counts(size_t{highest} + 1, 0);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const uint16_t p = terms[i].sentence & 0x1FFF;
    const bool flagged = terms[i].sentence & kDerived;
    // The first term of a sentence sets its count and later ones add to it; terms marked kDerived
    // are not counted.
    if (i == 0 || (terms[i - 1].sentence & 0x1FFF) != p)
      counts[p] = flagged ? 0 : 1;
    else if (terms[i].id != terms[i - 1].id && !flagged)
      ++counts[p];
  }
  std::vector<float> weights(ids, 0.0f), smallest(ids, 10000.0f);
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const int p = terms[i].sentence & 0x1FFF;
    // 1000 stands for no neighbour on that side, so a query with a single term gets f = 1001.
    int before = 1000, after = 1000;
    for (std::size_t j = i; j-- > 0;)
      if (!((terms[j].sentence & 0x1FFF) == p && terms[j].id == terms[i].id)) {
        before = p - (terms[j].sentence & 0x1FFF);
        break;
      }
    for (std::size_t j = i + 1; j < terms.size(); ++j)
      if (!((terms[j].sentence & 0x1FFF) == p && terms[j].id == terms[i].id)) {
        after = (terms[j].sentence & 0x1FFF) - p;
        break;
      }
    float f = static_cast<float>(std::min(before, after)) + 1.0f;
    // A neighbour in the same sentence gives f = 1. With two counted terms there, f becomes 1/2
    // and each of them weighs 2. A derived term in that sentence gets 4 * 1/2 = 2 and so adds only
    // 0.5.
    if (f == 1.0f && counts[static_cast<std::size_t>(p)] > 1) f = 1.0f / counts[static_cast<std::size_t>(p)];
    if (terms[i].sentence & kDerived) f *= 4.0f;
    weights[terms[i].id] += 1.0f / f;
    smallest[terms[i].id] = std::min(smallest[terms[i].id], f);
  }
  // Lifts terms that have no close neighbour. For a single occurrence with f = 2 this gives 0.5 +
  // (1 - 0.5) = 1, and a lone term with f = 1001 also ends at about 1.
  for (std::size_t id = 0; id < ids; ++id)
    if (smallest[id] > 1.0f && weights[id] > 0.0f) weights[id] += 1.0f - 1.0f / smallest[id];
  return weights;
}

}  // namespace lingu::reference::concept_query

using namespace lingu::reference;
using namespace lingu::reference::concept_query;

// Function 570 prepares and runs a concept query, 580 ends it. The weights published in the block
// belong to the stored state, so they hold only until 580, or until another 570 with the same
// block replaces that state.
int32_t REsrcsmt(RE_concept_blk* block, uint16_t function, uint16_t command) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  if (function != 570 && function != 580) {
    REErrAPI(err, kReError, kErrFunction, kModConcept);
    return kReError;
  }
  if (function == 580) {
    // REconqry runs while the state still exists. The state is then erased even if that call
    // failed, and the block's pointers are cleared because they pointed into it.
    int32_t answer = REconqry(block, 580);
    states().erase(block);
    block->termWeights = block->queryWeights = nullptr;
    block->termCount = 0;
    if (answer == kReError) {
      REErrAPI(err, kReError, kErrConcept, kModConcept);
      return kReError;
    }
    return kReOk;
  }
  if (command != kCmdOpen) {
    REErrAPI(err, kReError, kErrCommand, kModConcept);
    return kReError;
  }
  for (unsigned char* b : block->buffers)
    if (b == nullptr) {
      REErrAPI(err, kReError, kErrConcept, kModConcept);
      return kReError;
    }
  if (block->search == nullptr || block->search->query == nullptr || block->database == nullptr) {
    REErrAPI(err, kReError, kErrConcept, kModConcept);
    return kReError;
  }
  block->handleId = block->database->handleId;
  block->resultCount = 0;
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  // From here on the database must be put back to sleep on every path, including the one where
  // preparing the query fails.
  if (REWakeDatabase(block->handleId, kModeScan, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModConcept);
    return kReError;
  }
  Database d;
  d.stop = rdb->search.search330.bytes.empty() ? nullptr : rdb->search.search330.bytes.data();
  d.stopSize = rdb->search.search330.bytes.size();
  d.abbreviations = rdb->search.search340.bytes.empty() ? nullptr : rdb->search.search340.bytes.data();
  d.abbreviationsSize = rdb->search.search340.bytes.size();
  d.nulSeparated = std::strcmp(rdb->fileName, "tolvex.dat") == 0;
  d.language = rdb->language;
  block->search->stopList = d.stop;
  block->search->stopListSize = static_cast<uint16_t>(d.stopSize);
  auto state = std::make_unique<ConceptState>();
  ConceptState* s = state.get();
  // Registered before the query runs so that concept_state can find it by block. A state left from
  // an earlier call with this block is freed here; `s` stays valid because only ownership moves.
  states()[block] = std::move(state);
  if (PrepareQuery(block, s, d, err) != kReOk) {
    states().erase(block);
    RESleepDatabase(block->handleId, 0, err);
    REErrAPI(err, kReError, kErrConcept, kModConcept);
    return kReError;
  }
  ConceptStage1(s);
  // The database tables are no longer needed, since the terms hold their own copies of the text. A
  // failed sleep discards the query.
  if (RESleepDatabase(block->handleId, 0, err) != 0) {
    states().erase(block);
    REErrAPI(err, kReError, kErrSleep, kModConcept);
    return kReError;
  }
  if (REconqry(block, 570) == kReError) {
    states().erase(block);
    REErrAPI(err, kReError, kErrConcept, kModConcept);
    return kReError;
  }
  // Results are published only after every step has succeeded.
  block->termCount = static_cast<uint16_t>(s->terms.size());
  block->termWeights = s->termWeights.data();
  block->queryWeights = s->queryWeights.data();
  return kReOk;
}
