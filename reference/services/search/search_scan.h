// The full-text scan of the Boolean search: the state a search keeps in its
// database handle between pages, and the scan that fills one page of hits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/core/handle_state.h"
#include "reference/core/shared_state.h"
#include "reference/services/search/search_query.h"

namespace lingu::reference::search {

inline constexpr uint16_t kModScan = 210;
inline constexpr uint16_t kModScanRead = 300;
inline constexpr uint16_t kModTermCodes = 680;
inline constexpr int16_t kCounterNew = 1;
inline constexpr int16_t kCounterScanning = 2;
inline constexpr int16_t kCounterRestart = 3;
inline constexpr int16_t kCounterWordCheck = 4;
inline constexpr int16_t kCounterEnded = -352;
inline constexpr int16_t kCounterStopped = -900;
inline constexpr int16_t kErrNoTermWord = -572;
inline constexpr int16_t kErrTermCodes = -457;
inline constexpr int16_t kWarnHeadwordTooLong = -305;
inline constexpr int16_t kErrScanState = -400;
inline constexpr int16_t kWarnEnd = -352;
inline constexpr uint8_t kBits[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// Counts of one search, for the benchmark and the tests.
struct ScanFigures {
  uint64_t groupsRead = 0;
  uint64_t codesRead = 0;
  uint64_t entriesChecked = 0;
  uint64_t codesExpanded = 0;
};

struct ScanState {
  const RE_rdb* rdb = nullptr;
  int16_t counter = 0;
  std::string storedQuery;       // at most 1023 characters
  uint8_t wholeWord = 0;
  uint8_t caseMode = 1;
  uint8_t nearWindow = 8;
  TermTable terms;
  Tree tree;
  std::vector<uint8_t> groups;       // bit i: term i may occur in the group
  std::vector<uint8_t> interesting;  // bit per code of table A
  bool codesMarked = false;
  int32_t group = -1;                // current group, -1 before the first
  uint32_t entry = 0;                // next entry of the group to read
  uint32_t lastOfGroup = 0;
  uint32_t codeIndex = 0;            // where that entry's codes begin
  bool pending = false;              // a hit waits for the next page
  uint32_t pendingEntry = 0;
  std::vector<unsigned char> pendingHeadword;
  ScanFigures figures;
};

// The scan state of a handle: begun by a search's first page (or single-word
// check), ended with the search.
ScanState* begin_search_scan(int16_t handle, const RE_rdb* rdb, const unsigned char* query,
                             uint8_t wholeWord, uint8_t caseMode);
ScanState* search_scan_of(int16_t handle);
void end_search_scan(int16_t handle);
// The counts of the last search that ended (for the benchmark).
ScanFigures last_scan_figures();

// One page of hits into the block: 0, 4 or 8 with the stage's code recorded.
int32_t REbsrch(const RE_rdb* rdb, RE_vdb* vdb, ScanState* scan, RE_search_blk* block,
                uint16_t function);

// The codes of table A whose text holds a key term or may begin one.
int32_t getInterestingCodes(const RE_rdb* rdb, ScanState* scan, const uint32_t* attributes,
                            RE_err_rec* err);

// Compares the term backwards from its last character term[length - 1]
// against text ending at text[at] (text[0..at] readable): 0 when it does
// not end there, else the characters of text it covers plus one.
int32_t macrocmp(const unsigned char* term, int16_t length, const unsigned char* text,
                 std::size_t at, uint16_t caseMode, uint16_t wholeWord,
                 const uint32_t* attributes);

// The entry check on decoded entry text (line ends 0xFF): sets the found
// flags and NEAR bytes of the table; the headword of the first line into
// `headword` (cleared first).
void check_entry_text(const unsigned char* text, std::size_t length, TermTable* table,
                      uint8_t caseMode, uint8_t wholeWord, uint8_t nearWindow,
                      const uint32_t* attributes, std::vector<unsigned char>* headword,
                      std::size_t headwordRoom);

}  // namespace lingu::reference::search
