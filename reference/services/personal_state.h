// The state behind the personal thesaurus dictionaries: one shared state per
// (database handle, directory, file name), one handle record per open call,
// and the two process-wide registries that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reference/core/blocks.h"
#include "reference/core/handle_state.h"
#include "reference/core/shared_state.h"

namespace lingu::reference {

// Module numbers and codes of the personal dictionaries.
inline constexpr uint16_t kModPdRegistry = 555;
inline constexpr uint16_t kModPdCalls = 2222;
inline constexpr uint16_t kModPdContainer = 2223;
inline constexpr uint16_t kModPdEdit = 2224;
inline constexpr uint16_t kModPdEdits = 2225;
inline constexpr uint16_t kModPdHooks = 2226;
inline constexpr uint16_t kModPdSyntax = 2300;

inline constexpr int32_t kPersonalBase = 0x100000;
inline constexpr int kPdTextLimit = 2048;     // a command text is shorter
inline constexpr int kPdHeadwordLimit = 64;
inline constexpr int kPdSlots = 24;

// One user dictionary of the four a personal dictionary has.
struct PdSection {
  uint32_t offset = 0;   // where it lay in the file at open
  uint32_t length = 0;
  uint16_t ordinal = 0;  // 0 when absent
  uint16_t did = 0;
};

struct PdState {
  uint16_t userDictApp = 0;
  int16_t dbHandle = 0;
  std::string fileName, directory, workDirectory;
  char description1[68] = {}, description2[12] = {}, description3[68] = {},
       description4[68] = {}, shortText[12] = {};
  uint16_t shortValue = 0;
  uint16_t identifier = 0;
  uint32_t stamp = 0;
  uint16_t language = 0;
  int16_t pdHandle = 0;
  int32_t file = -2;      // the open container, -2 when none
  uint16_t openMode = 0;  // 700 or 710
  uint16_t headerValue = 0;
  uint32_t compressedHeadwords = 0, compressedTexts = 0;  // section counts
};

struct PdRecord {
  int16_t handleId = 0;
  int16_t dbHandle = 0;
  int32_t nextIndex = 0;
  PdSection editHeadwords, compHeadwords, editTexts, compTexts;
  uint8_t headwordsChanged = 0, textsChanged = 0;
  uint32_t headwordChanges = 0, textAdditions = 0;
  uint16_t longestHeadword = 0;
  uint16_t carried1 = 0, carried2 = 0;
  uint32_t carried3 = 0;
  uint8_t fillLevel = 0;
};

struct PdStateElement {
  int16_t id = 0;
  int16_t dbHandle = 0;
  std::string directory, fileName;
  int16_t references = 0;
  int16_t wakes = 0;
  PdState* state = nullptr;
};

struct PdHandleElement {
  int16_t id = 0;
  int16_t dbHandle = 0;
  int16_t stateId = 0;
  uint16_t mode = 10;
  uint16_t state = 10;   // 10 new, 4 awake, else the state of the last sleep
  PdStateElement* shared = nullptr;
  PdRecord* record = nullptr;
};

// Registry calls (module 555).
int16_t REPDadd(RE_pd_blk* block);
int32_t REPDdelete(int16_t id);
int32_t REPDwake(int16_t id, uint16_t mode, PdState** state, PdRecord** record, RE_err_rec* err);
int32_t REPDSleep(int16_t id, uint16_t state, RE_err_rec* err);
PdHandleElement* getVPDElement(int16_t id);
// Every personal-dictionary handle open on database handle `dbHandle`, in
// the order they were made.
std::vector<PdHandleElement*> handles_on(int16_t dbHandle);
// The handle whose headword sub-dictionary has number `did` on `dbHandle`.
PdHandleElement* handle_of_headword_did(int16_t dbHandle, uint16_t did);
int16_t pd_state_count();
int16_t pd_handle_count();

// The slot table of a database handle: one record per text sub-dictionary.
struct PdSlot {
  uint16_t kind;       // 1 compressed, 2 editable, 0 none
  uint16_t pdHandle;
  uint16_t did;
  uint16_t ordinal;
};
void write_slot(RE_vdb* vdb, uint16_t index, const PdSlot& slot);
PdSlot read_slot(const RE_vdb* vdb, uint16_t index);

// Installs the core's hooks (once).
void install_personal_hooks();

}  // namespace lingu::reference
