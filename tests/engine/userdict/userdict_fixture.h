// A registered application, a temporary directory and small helpers for the
// user-dictionary tests. Every dictionary a test opens is closed again, and
// the application removed, so each test begins with an empty table.
#pragma once

#include <dirent.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/userdict/applications.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/edit_requests.h"
#include "engine/userdict/records.h"
#include "engine/userdict/replacements.h"
#include "tests/support/temp_dir.h"

namespace lingu::test {

// Language number that db_request puts into each request; a test that needs another one overwrites
// the field before it calls open.
inline constexpr uint8_t kEnglish = 16;

// Temporary files in a directory: the engine's own (".lingu-" six digits
// ".tmp") and six-digit names.
inline int temporary_files(const std::string& dir) {
  // An unreadable directory gives -1, so it cannot pass for one with no temporary files left. The
  // engine's own names are 17 characters long: 7 for ".lingu-", 6 digits and 4 for ".tmp".
  int n = 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return -1;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.size() == 6 && name.find_first_not_of("0123456789") == std::string::npos) ++n;
    if (name.size() == 17 && name.rfind(".lingu-", 0) == 0 && name.ends_with(".tmp") &&
        name.substr(7, 6).find_first_not_of("0123456789") == std::string::npos)
      ++n;
  }
  closedir(d);
  return n;
}

// A copy of one PdWordEntry that stays valid when the next word request reuses the records. Both
// bit maps count letters from the top bit: letter 0 is bit 31 of the first word, letter 32 is bit
// 31 of the second.
struct Entry {
  std::string word;
  uint16_t did = 0;
  uint8_t negative = 0;
  uint8_t caseClass = 0;
  uint32_t capitalMap[2] = {0, 0};
  HyphenMask hyphens{};
  uint32_t altOffset = 0;
  uint16_t altLength = 0;
  std::string data;  // the 12 data bytes
};

class UserDictTest : public ::testing::Test {
 protected:
  void SetUp() override { app_ = register_app(); }
  void TearDown() override {
    // close() erases from open_, so the loop has to walk a copy. Dictionaries go before the
    // applications they were opened under.
    const std::vector<uint16_t> still = open_;
    for (uint16_t did : still) close(did, kPdDbCloseDrop);
    for (uint16_t app : apps_) remove_app(app);
    remove_app(app_);
    // Nothing stays registered: a new registration gets number 1 again.
    uint16_t probe = register_app();
    EXPECT_EQ(probe, 1) << "a test left applications or dictionaries behind";
    remove_app(probe);
  }

  uint16_t register_app() {
    PdAppRequest request{};
    EXPECT_EQ(PDapp(&request, kPdAppRegister), 0);
    return request.application;
  }
  // The answer is handed back unchecked, and TearDown ignores it, so a test may remove an
  // application itself.
  int32_t remove_app(uint16_t app) {
    PdAppRequest request{};
    request.application = app;
    return PDapp(&request, kPdAppRemove);
  }

  // A request for `name` in the temporary directory.
  PdDbRequest db_request(const std::string& name, int8_t type, int8_t saveForm = 4) {
    PdDbRequest request{};
    // Name and directory path must fit the fixed arrays of the request, as strcpy checks no
    // length.
    std::strcpy(request.name, name.c_str());
    std::strcpy(request.dir, dir_.path().c_str());
    std::strcpy(request.outName, name.c_str());
    std::strcpy(request.outDir, dir_.path().c_str());
    std::strcpy(request.tempDir, dir_.path().c_str());
    request.type = type;
    request.saveForm = saveForm;
    request.application = app_;
    request.language = kEnglish;
    request.hyphenChar = '=';
    return request;
  }

  // Opens a dictionary (for editing); 0 when the open failed.
  uint16_t open(PdDbRequest request, uint16_t operation = kPdDbOpenEdit) {
    // last_ receives what PDdb writes back, so a test can read the status of a failed open. Only a
    // successful open is entered in open_ for TearDown to close.
    last_ = request;
    if (PDdb(&last_, operation) != 0) return 0;
    open_.push_back(last_.did);
    return last_.did;
  }
  uint16_t open_new(const std::string& name) { return open(db_request(name, kPdTypeNew)); }
  uint16_t open_file(const std::string& name, const std::string& bytes) {
    dir_.write(name, bytes);
    return open(db_request(name, kPdTypeDetect));
  }

  int32_t close(uint16_t did, uint16_t operation = kPdDbClose, uint16_t app = 0) {
    // An app of 0 stands for app_; another number closes in the name of a different application. A
    // refused close leaves the number in open_, so TearDown tries again.
    PdDbRequest request = db_request("", 0);
    request.did = did;
    request.application = app != 0 ? app : app_;
    last_ = request;
    int32_t answer = PDdb(&last_, operation);
    if (answer == 0) std::erase(open_, did);
    return answer;
  }

  // Saves dictionary `did` in `form` to `name`; the answer of PDdb.
  int32_t save(uint16_t did, const std::string& name, int8_t form = 4,
               uint16_t operation = kPdDbSaveStored) {
    PdDbRequest request = db_request(name, 0, form);
    request.did = did;
    last_ = request;
    return PDdb(&last_, operation);
  }

  // Adds a word as written (capitals and '=' hyphen marks taken apart here).
  int32_t add(uint16_t did, const std::string& written, bool negative = false,
              const std::string& replacement = "", const std::string& data = "") {
    // last_edit_ is kept for its status and plain fields. Its replacement pointer refers to the
    // argument, which may be gone once add() returns, and its word pointer to edit_word_, which
    // the next edit overwrites.
    PdEditRequest request = edit_request(did, written);
    request.negative = negative ? 1 : 0;
    request.replacement = reinterpret_cast<const unsigned char*>(replacement.c_str());
    request.replacementLength = static_cast<int16_t>(replacement.size());
    // At most 12 bytes are taken; shorter data is padded by the zeros the request starts with.
    std::memcpy(request.data, data.data(), data.size() < 12 ? data.size() : 12);
    int32_t answer = PDedit(&request, kPdEditAdd);
    last_edit_ = request;
    return answer;
  }
  int32_t remove(uint16_t did, const std::string& written, const std::string& data = "") {
    PdEditRequest request = edit_request(did, written);
    std::memcpy(request.data, data.data(), data.size() < 12 ? data.size() : 12);
    int32_t answer = PDedit(&request, kPdEditDelete);
    last_edit_ = request;
    return answer;
  }

  // Looks a word up in every dictionary of the application.
  std::vector<Entry> lookup(const std::string& word, uint8_t selection = 0, uint16_t did = 0,
                            uint32_t languageMask = 0xFFFF) {
    // Up to 20 hits are returned, the default capacity of word_request. The answer and the request
    // stay in last_answer_ and last_word_, because an empty result alone does not tell "nothing
    // found" from a refusal.
    PdWordRequest request = word_request(word, did);
    request.selection = selection;
    request.languageMask = languageMask;
    last_answer_ = PDword(&request, kPdKindLookup, kPdOpBegin);
    last_word_ = request;
    return entries(request);
  }

  // Every entry of a dictionary, by a listing of `kind` in batches of `batch`.
  std::vector<Entry> listing(uint16_t did, uint16_t kind = kPdKindSortedListing,
                             uint16_t batch = 20) {
    PdWordRequest request = word_request("", did, batch);
    std::vector<Entry> all;
    if (PDword(&request, kind, kPdOpBegin) != 0) return all;
    // The entries are copied out in each round because the following call fills the same records.
    // The guard caps the loop at 1000 batches, so a listing that never reports its end cannot hang
    // the test.
    for (int guard = 0; guard < 1000; ++guard) {
      PdWordRequest next = request;
      next.status = {};
      PDword(&next, kPdKindSortedListing, kPdOpNext);
      for (const Entry& e : entries(next)) all.push_back(e);
      if (next.status.statusCode == kPdListingEnd || next.count == 0) break;
    }
    // The listing has to be ended even after its last batch: while it runs, lookups pass over the
    // dictionary and edits are refused.
    EXPECT_EQ(PDword(&request, kind, kPdOpEnd), 0);
    return all;
  }

  // Each request shares word_, records_ and pointers_, so building a new one replaces the text and
  // the batch of the one before. Text beyond 128 bytes is cut off.
  PdWordRequest word_request(const std::string& word, uint16_t did, uint16_t capacity = 20) {
    std::strncpy(reinterpret_cast<char*>(word_), word.c_str(), sizeof word_ - 1);
    word_[sizeof word_ - 1] = 0;
    PdWordRequest request{};
    request.did = did;
    request.application = app_;
    request.word = word_;
    request.hyphenChar = '=';
    request.languageMask = 0xFFFF;
    // Growing records_ can move its elements, so the pointers are taken afresh after the resize.
    // records_ never shrinks; the capacity field, not the number of pointers, tells the engine how
    // many entries it may fill.
    if (records_.size() < capacity) records_.resize(capacity);
    pointers_.clear();
    for (auto& r : records_) pointers_.push_back(&r);
    request.capacity = capacity;
    request.batch = pointers_.data();
    return request;
  }

  static std::vector<Entry> entries(const PdWordRequest& request) {
    std::vector<Entry> out;
    for (int k = 0; k < request.count; ++k) {
      const PdWordEntry* e = request.batch[k];
      Entry entry;
      entry.word = reinterpret_cast<const char*>(e->word);
      entry.did = e->did;
      entry.negative = e->negative;
      entry.caseClass = e->caseClass;
      entry.capitalMap[0] = e->capitalMap[0];
      entry.capitalMap[1] = e->capitalMap[1];
      entry.hyphens = e->hyphenPoints;
      entry.altOffset = e->altOffset;
      entry.altLength = e->altLength;
      // The length is given explicitly because the data bytes may contain zeros.
      entry.data.assign(reinterpret_cast<const char*>(e->data), 12);
      out.push_back(entry);
    }
    return out;
  }

  // The replacement text of a listed entry.
  std::string replacement_of(const Entry& entry) {
    // The string gets its full length first, since PDalt writes straight into its storage.
    std::string text(entry.altLength, '\0');
    PdAltRequest request{};
    request.did = entry.did;
    request.application = app_;
    request.altOffset = entry.altOffset;
    request.altLength = entry.altLength;
    request.buffer = reinterpret_cast<unsigned char*>(text.data());
    EXPECT_EQ(PDalt(&request), 0);
    return text;
  }

  // The word as written: '=' marks the hyphenation points, capitals stay.
  static std::string written(const Entry& entry);

  PdEditRequest edit_request(uint16_t did, const std::string& written);

  TempDir dir_;
  uint16_t app_ = 0;
  // Further applications for TearDown to remove; register_app does not enter them here, so the
  // test that registers one must.
  std::vector<uint16_t> apps_;
  std::vector<uint16_t> open_;
  PdDbRequest last_{};
  PdEditRequest last_edit_{};
  PdWordRequest last_word_{};
  int32_t last_answer_ = 0;
  // Lookups and edits have separate text buffers, so an edit leaves the word of a pending word
  // request unchanged.
  unsigned char word_[129] = {};
  unsigned char edit_word_[129] = {};
  std::vector<PdWordEntry> records_;
  std::vector<PdWordEntry*> pointers_;
};

// The reverse of edit_request for ASCII words of up to 64 letters. An entry "bonn" with case class
// 1 and hyphen bits 0x80000000 gives "B=onn".
inline std::string UserDictTest::written(const Entry& entry) {
  std::string out;
  for (size_t k = 0; k < entry.word.size(); ++k) {
    char c = entry.word[k];
    // Letter k is bit 31 - (k & 31) of word k >> 5; letter 33, for example, is bit 30 of word 1.
    // Class 2 raises all letters and class 1 the first, whatever the map holds.
    const bool capital = k < 64 && ((entry.capitalMap[k >> 5] >> (31 - (k & 31))) & 1u);
    if ((entry.caseClass == 2 && c >= 'a' && c <= 'z') || (capital && c >= 'a' && c <= 'z') ||
        (entry.caseClass == 1 && k == 0 && c >= 'a' && c <= 'z'))
      c = static_cast<char>(c - 32);
    out += c;
    if (k < 64 && ((entry.hyphens.bits[k >> 5] >> (31 - (k & 31))) & 1u)) out += '=';
  }
  return out;
}

// Capitals and hyphen marks of a written ASCII word into an edit request.
inline PdEditRequest UserDictTest::edit_request(uint16_t did, const std::string& written) {
  // For "B=onn" the B sets capitalMap[0] to 0x80000000, the mark after it sets the same bit in the
  // hyphen map, the stored word is "bonn" and the case class becomes 1.
  PdEditRequest request{};
  request.did = did;
  request.application = app_;
  int n = 0;
  int capitals = 0;
  bool initial = false;
  bool small = false;
  for (char c : written) {
    if (c == '=') {
      // A mark belongs to the letter before it, hence n - 1. A leading '=' has no such letter and
      // is dropped, as is a mark after letter 65 or later.
      if (n > 0 && n <= 64) request.hyphenPoints.bits[(n - 1) >> 5] |= 1u << (31 - ((n - 1) & 31));
      continue;
    }
    // Letters past 128 are dropped, which leaves the last byte of edit_word_ for the NUL. Letters
    // 65 to 128 stay in the word but have no bit in the maps.
    if (n < 128) {
      if (c >= 'A' && c <= 'Z') {
        if (n < 64) request.capitalMap[n >> 5] |= 1u << (31 - (n & 31));
        if (n == 0) initial = true;
        ++capitals;
        c = static_cast<char>(c + 32);
      } else if (c >= 'a' && c <= 'z') {
        small = true;
      }
      edit_word_[n++] = static_cast<unsigned char>(c);
    }
  }
  edit_word_[n] = 0;
  // "bonn" gives 0, "Bonn" 1, "BONN" 2 and "boNn" or "BOnn" 3. The test for 1 comes before the one
  // for 2, so a single capital "A" counts as 1.
  request.caseClass = capitals == 0                ? 0
                      : (initial && capitals == 1) ? 1
                      : small                      ? 3
                                                   : 2;
  request.word = edit_word_;
  request.hyphenChar = '=';
  return request;
}

}  // namespace lingu::test
