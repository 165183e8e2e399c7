// RExref: a database handle and a search block of its own for every call, a
// whole-word search for "UNIQID=" followed by the value, then for the value
// between quotes; the first hit in entry order is the entry.
#include "reference/services/search/xref.h"

#include <cstring>
#include <string>

#include "reference/core/calls.h"
#include "reference/core/engine_lock.h"
#include "reference/core/registries.h"
#include "reference/core/toc.h"
#include "reference/services/search/search_call.h"

using namespace lingu::reference;

namespace {

constexpr uint16_t kModXref = 930;
constexpr int16_t kWarnNoEntry = -350;

struct Found {
  bool any = false;
  uint32_t entry = 0;
  std::string headword;
};

// One whole-word search: 0 with `found` filled (or not), 8 when it failed.
int32_t search_once(RE_search_blk* s, const std::string& query, Found* found) {
  std::memcpy(s->query, query.c_str(), query.size() + 1);
  int32_t answer = REsearch(s, search::kFnWholeWords, kCmdOpen);
  if (answer == kReError) return kReError;
  if (s->count > 0) {
    found->any = true;
    found->entry = s->hits[0].value;
    found->headword = reinterpret_cast<const char*>(s->hits[0].text);
  }
  if (answer == kReOk) REsearch(s, search::kFnWholeWords, kCmdClose);
  return kReOk;
}

}  // namespace

int32_t RExref(RE_xref_blk* block) {
  EngineGuard guard(engine_mutex());
  if (block == nullptr || block->application == nullptr || block->err == nullptr) return kReError;
  RE_err_rec* err = block->err;
  REErrClear(err);
  block->entry = 0;
  RE_db_blk* db = nullptr;
  RE_search_blk* s = nullptr;
  auto release = [&](int32_t answer) {
    if (s != nullptr) REmemory(reinterpret_cast<void**>(&s), nullptr, kReSearchBlock, kCmdClose, 0);
    if (db != nullptr) {
      if (db->handleId != 0) REdb(db, kFunctionDefault, kCmdClose);
      if (REmemory(reinterpret_cast<void**>(&db), nullptr, kReDbBlock, kCmdClose, 0) != 0)
        answer = kReError;
    }
    return answer;
  };
  if (REmemory(reinterpret_cast<void**>(&db), block->application, kReDbBlock, kCmdOpen, 0) != 0)
    return kReError;
  db->path = block->path;
  db->requestedMask = 128;
  if (REdb(db, kFunctionDefault, kCmdOpen) != 0) {
    db->handleId = 0;
    return release(kReError);
  }
  if (REmemory(reinterpret_cast<void**>(&s), db, kReSearchBlock, kCmdOpen, 50) != 0) return release(kReError);
  s->caseMode = 1;
  s->handleId = db->handleId;
  s->nearWindow = 0;
  s->state32[0] = s->state32[1] = 0;
  s->stamp = db->stamp;
  // The value as it stands, then between a further pair of quotes: apostrophes
  // for a value that begins with one, double quotes otherwise.
  const std::string value(block->reference, strnlen(block->reference, sizeof block->reference));
  const char quote = !value.empty() && value[0] == '\'' ? '\'' : '"';
  Found found;
  for (const std::string& query : {"UNIQID=" + value, "UNIQID=" + std::string(1, quote) + value + quote}) {
    if (search_once(s, query, &found) != kReOk) {
      REErrAPI(err, kReError, s->err->callCode, s->err->module);
      return release(kReError);
    }
    if (found.any) break;
  }
  if (!found.any) {
    REErrAPI(err, kReWarning, kWarnNoEntry, kModXref);
    return release(kReOk);
  }
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeEntry, &rdb, &vdb, err) != 0) {
    REErrAPI(err, kReError, kErrWake, kModXref);
    return release(kReError);
  }
  const bool excluded = REtoclix(vdb, found.entry) != 0;
  if (RESleepDatabase(block->handleId, 0, err) != 0) {
    REErrAPI(err, kReError, kErrSleep, kModXref);
    return release(kReError);
  }
  if (excluded) return release(kReError);
  block->entry = found.entry;
  if (block->result != nullptr && block->resultSize > 0 && block->result[0] == 0) {
    std::size_t n = std::min<std::size_t>(found.headword.size(), block->resultSize - 1u);
    std::memcpy(block->result, found.headword.data(), n);
    block->result[n] = 0;
  }
  return release(kReOk);
}
