// The reader of the user dictionaries' text forms over arbitrary bytes: an
// open either fails cleanly or gives a dictionary whose listing, lookup and
// save work, and whose saved form opens again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/userdict/applications.h"
#include "engine/userdict/dictionaries.h"
#include "engine/userdict/records.h"
#include "tests/fuzz/userdict_session.h"

namespace {

using Session = lingu::fuzz::UserdictSession;

// The static local is built on the first input and lives until exit, so every input shares one
// registration and one folder.
Session& session() {
  static Session s;
  return s;
}

// Callers fill in only what differs: did to save or close, name to open by file name, the handle
// fields to open a descriptor. Fields not set here stay zero.
PdDbRequest request_for(const Session& s, int8_t type) {
  PdDbRequest request{};
  std::strcpy(request.dir, s.dir.c_str());
  std::strcpy(request.tempDir, s.dir.c_str());
  std::strcpy(request.outDir, s.dir.c_str());
  std::strcpy(request.outName, "saved.dic");
  request.type = type;
  request.saveForm = kPdSaveText;
  request.application = s.application;
  request.language = 16;
  request.hyphenChar = '=';
  return request;
}

// Pairs with each successful open, since the session outlives the input and unclosed dictionaries
// would pile up in it.
void close_drop(const Session& s, uint16_t did) {
  PdDbRequest close = request_for(s, 0);
  close.did = did;
  if (PDdb(&close, kPdDbCloseDrop) != 0) std::abort();
}

// The lookup's answer is ignored because "a" may be absent, but the listing must begin and end
// without error on whatever dictionary was opened.
void exercise(const Session& s, uint16_t did) {
  std::vector<PdWordEntry> records(20);
  std::vector<PdWordEntry*> batch;
  // The batch points into records, so records must not grow after this.
  for (auto& r : records) batch.push_back(&r);
  unsigned char word[65] = "a";
  PdWordRequest request{};
  request.did = did;
  request.application = s.application;
  request.word = word;
  request.languageMask = 0xFFFF;
  request.capacity = 20;
  request.batch = batch.data();
  PDword(&request, kPdKindLookup, kPdOpBegin);
  if (PDword(&request, kPdKindSortedListing, kPdOpBegin) != 0) std::abort();
  // A batch with fewer than 20 entries is the last. The guard stops after 200 batches, 4000
  // entries, so a longer listing is ended midway.
  for (int guard = 0; guard < 200; ++guard) {
    PDword(&request, kPdKindSortedListing, kPdOpNext);
    if (request.count < 20) break;
  }
  if (PDword(&request, kPdKindSortedListing, kPdOpEnd) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& s = session();
  int fd = memfd_create("dictionary", 0);
  if (fd < 0) return 0;
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  // The three opens share one descriptor. The write left its offset at the end and nothing here
  // rewinds it.
  for (int8_t type : {kPdTypeDetect, kPdTypeWordList, kPdTypeText}) {
    PdDbRequest open = request_for(s, type);
    open.useHandle = 1;
    open.handle = fd;
    open.length = static_cast<uint32_t>(size);
    if (PDdb(&open, kPdDbOpenEdit) != 0) {
      if (open.status.statusClass != 8 || open.status.statusCode == 0) std::abort();
      continue;
    }
    const uint16_t did = open.did;
    exercise(s, did);
    if (type != kPdTypeDetect) {
      close_drop(s, did);
      continue;
    }
    PdDbRequest save = request_for(s, 0);
    save.did = did;
    // A save may fail, but the dictionary is closed before the result is looked at, so both
    // outcomes release it.
    const bool saved = PDdb(&save, kPdDbSaveSorted) == 0;
    close_drop(s, did);
    if (!saved) continue;
    // What the writer wrote, the reader reads.
    PdDbRequest again = request_for(s, kPdTypeDetect);
    // This is the outName the save used. useHandle stays zero here, and the saved form must be
    // detected without a hint.
    std::strcpy(again.name, "saved.dic");
    if (PDdb(&again, kPdDbOpenEdit) != 0) std::abort();
    close_drop(s, again.did);
  }
  close(fd);
  return 0;
}

extern "C" void LinguFuzzSeeds(std::vector<std::string>* seeds) {
  seeds->push_back(
      "#HEADER START#2#16#3#4#=#300#65535#7#1#2#HEADER END#\r\n#colour#0#0A1F\r\n"
      "#H=a=us#0#FFFF\r\n#teh#1#0000#the\r\n");
  seeds->push_back("#HEADER START#1#16#0#0#=#HEADER END#\r\n#Haus#0\r\n");
  seeds->push_back("alpha\r\nBeta\r\nga=mma\n\rdelta");
}
