// The two registries of the personal dictionaries and the wake protocol of
// their handles.
#include <cstring>
#include <memory>

#include "reference/core/registries.h"
#include "reference/services/personal_state.h"

namespace lingu::reference {

namespace {

// The list is built on first use. Holding the elements by unique_ptr keeps their addresses fixed
// as it grows, which the shared pointer in each handle relies on.
std::vector<std::unique_ptr<PdStateElement>>& states() {
  static std::vector<std::unique_ptr<PdStateElement>> list;
  return list;
}
std::vector<std::unique_ptr<PdHandleElement>>& handles() {
  static std::vector<std::unique_ptr<PdHandleElement>> list;
  return list;
}

template <typename T>
int16_t next_id(const std::vector<std::unique_ptr<T>>& list) {
  // Elements are only appended, so the last id is the highest: after 1, 2, 3 with 2 removed the
  // next is 4. The id of a removed last element is given out again.
  return list.empty() ? int16_t{1} : static_cast<int16_t>(list.back()->id + 1);
}

PdStateElement* find_state(int16_t dbHandle, const std::string& directory, const std::string& name) {
  // The database handle is part of the key, so one file opened on two database handles has two
  // separate states.
  for (auto& e : states())
    if (e->dbHandle == dbHandle && e->directory == directory && e->fileName == name) return e.get();
  return nullptr;
}

void delete_state(int16_t id) {
  auto& list = states();
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->id == id) {
      // The state is a raw pointer that the element does not free itself, so it goes before the
      // element is erased.
      delete list[i]->state;
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

// The block's fields have a fixed size and may be filled to the end without a terminator.
std::string bounded(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

}  // namespace

PdHandleElement* getVPDElement(int16_t id) {
  for (auto& e : handles())
    if (e->id == id) return e.get();
  return nullptr;
}

// The list is a snapshot, so callers may delete handles while walking it; its pointers hold until
// their own handle is deleted.
std::vector<PdHandleElement*> handles_on(int16_t dbHandle) {
  std::vector<PdHandleElement*> out;
  for (auto& e : handles())
    if (e->dbHandle == dbHandle && e->record != nullptr) out.push_back(e.get());
  return out;
}

PdHandleElement* handle_of_headword_did(int16_t dbHandle, uint16_t did) {
  // Without this test, 0 would match any dictionary that has one of its headword sub-dictionaries
  // unset.
  if (did == 0) return nullptr;
  for (PdHandleElement* e : handles_on(dbHandle))
    if (e->record->editHeadwords.did == did || e->record->compHeadwords.did == did) return e;
  return nullptr;
}

int16_t pd_state_count() { return static_cast<int16_t>(states().size()); }
int16_t pd_handle_count() { return static_cast<int16_t>(handles().size()); }

// Returns the new handle's id, or -1 with the error set. The shared state is found or made first,
// and each later failure has to give it back.
int16_t REPDadd(RE_pd_blk* block) {
  auto fail = [&](int16_t code) {
    REErrSet(block->err, kReError, code, kModPdRegistry);
    return int16_t{-1};
  };
  std::string directory = bounded(block->directory, sizeof block->directory);
  std::string name = bounded(block->fileName, sizeof block->fileName);
  PdStateElement* shared = find_state(block->handleId, directory, name);
  bool made = false;
  if (shared != nullptr) {
    // Handles on the same file and database handle share one state, which lives as long as this
    // count is above 0.
    ++shared->references;
  } else {
    auto e = std::make_unique<PdStateElement>();
    e->id = next_id(states());
    e->dbHandle = block->handleId;
    e->directory = directory;
    e->fileName = name;
    e->references = 1;
    e->state = new (std::nothrow) PdState();
    if (e->state == nullptr) return fail(kErrMemory);
    e->state->fileName = name;
    e->state->directory = directory;
    shared = e.get();
    states().push_back(std::move(e));
    made = true;
  }
  // Takes back exactly what was done above: a state made here is deleted, one that existed loses
  // the reference just added.
  auto undo_state = [&]() {
    if (made)
      delete_state(shared->id);
    else
      --shared->references;
  };
  auto h = std::make_unique<PdHandleElement>();
  h->id = next_id(handles());
  h->dbHandle = block->handleId;
  h->stateId = shared->id;
  h->mode = 10;
  h->state = 10;
  h->shared = shared;
  h->record = new (std::nothrow) PdRecord();
  if (h->record == nullptr) {
    undo_state();
    return fail(kErrMemory);
  }
  h->record->handleId = h->id;
  h->record->dbHandle = block->handleId;
  // The handle's search state learns that personal words take part.
  RE_rdb* rdb = nullptr;
  RE_vdb* vdb = nullptr;
  if (REWakeDatabase(block->handleId, kModeIdle, &rdb, &vdb, block->err) != 0) {
    // The record is a raw pointer, so it must be freed by hand; h itself goes with its unique_ptr.
    delete h->record;
    undo_state();
    return fail(-101);
  }
  if (vdb->work != nullptr) vdb->work->personalMark = 1;
  RESleepDatabase(block->handleId, kHandleIdle, block->err);
  // The id is read before the move, after which h is empty. Registering last means no failed call
  // leaves a handle behind.
  int16_t id = h->id;
  handles().push_back(std::move(h));
  return id;
}

int32_t REPDdelete(int16_t id) {
  auto& list = handles();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->id != id) continue;
    // The shared pointer is saved before the erase destroys the element. The last handle to go
    // takes the state with it.
    PdStateElement* shared = list[i]->shared;
    delete list[i]->record;
    list.erase(list.begin() + static_cast<long>(i));
    if (shared != nullptr && --shared->references <= 0) delete_state(shared->id);
    return kReOk;
  }
  return kReError;
}

int32_t REPDwake(int16_t id, uint16_t mode, PdState** state, PdRecord** record, RE_err_rec* err) {
  PdHandleElement* h = getVPDElement(id);
  if (h == nullptr) {
    REErrSet(err, kReError, kErrNoHandle, kModPdRegistry);
    return kReError;
  }
  // A reserved handle can be woken only in the mode it was reserved with, unless the old or the
  // new mode is kModeStringTable.
  if (h->state == kHandleReserved && mode != h->mode && mode != kModeStringTable &&
      h->mode != kModeStringTable) {
    REErrSet(err, kReError, kErrReserved, kModPdRegistry);
    return kReError;
  }
  h->mode = mode;
  h->state = kHandleAwake;
  // Wakes are counted on the shared state, so the count covers all handles of the same file.
  ++h->shared->wakes;
  if (state) *state = h->shared->state;
  if (record) *record = h->record;
  return kReOk;
}

int32_t REPDSleep(int16_t id, uint16_t state, RE_err_rec* err) {
  PdHandleElement* h = getVPDElement(id);
  if (h == nullptr) {
    REErrSet(err, kReError, kErrNoHandle, kModPdRegistry);
    return kReError;
  }
  // A sleep without a wake is refused here, before the shared count is touched.
  if (h->state != kHandleAwake) {
    REErrSet(err, kReError, kErrNotAwake, kModPdRegistry);
    return kReError;
  }
  h->state = state;
  // State 0 also puts the mode back to 10, the value REPDadd starts with; other states keep the
  // mode, which REPDwake compares for a reserved handle.
  if (state == 0) h->mode = 10;
  // A count below 0 is set back to 0 and reported, though the handle's state has changed by then.
  if (--h->shared->wakes < 0) {
    h->shared->wakes = 0;
    REErrSet(err, kReError, kErrRegistry, kModPdRegistry);
    return kReError;
  }
  return kReOk;
}

void write_slot(RE_vdb* vdb, uint16_t index, const PdSlot& slot) {
  if (index >= kPdSlots) return;
  // The slot is cleared first so that bytes beyond the size of PdSlot hold nothing from an earlier
  // write. An index out of range writes nothing.
  std::memset(vdb->personalSlots[index], 0, sizeof vdb->personalSlots[index]);
  std::memcpy(vdb->personalSlots[index], &slot, sizeof slot);
}

PdSlot read_slot(const RE_vdb* vdb, uint16_t index) {
  // An index out of range gives a zeroed slot, with no error to tell it from an empty one.
  PdSlot slot{};
  if (index < kPdSlots) std::memcpy(&slot, vdb->personalSlots[index], sizeof slot);
  return slot;
}

}  // namespace lingu::reference
