/*
 * Keeps the applications, shared database states and handles in three linked lists and finds them
 * again by small positive ids. An application is opened first, because opening a database looks it
 * up. Handles of one application on the same path share one database state, which lives until its
 * last handle is closed. A call on a handle is bracketed by a wake, which locks the handle and
 * shared state and hands out their pointers, and a sleep, which releases them and may leave the
 * handle reserved for a longer operation.
 */
#include "reference/core/registries.h"
#include "reference/core/personal_hooks.h"

#include <cstring>
#include <new>

#include "engine/support/text.h"
#include "reference/core/engine_lock.h"

namespace lingu::reference {

// The mutex is recursive, so a thread that holds it can take it again in a nested call. scan_begin
// and scan_end hold it around their whole wake and sleep pair.
std::recursive_mutex& engine_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

namespace {

template <typename E>
struct List {
  E* head = nullptr;
  int16_t count = 0;

  // Appends at the tail with the last id plus one, so ids rise along the list and start again at 1
  // once it is empty. After 1, 2, 3, removing 3 makes the next id 3 again, while removing 2 makes
  // it 4. An id can therefore come back for a different element. Null means no memory or a last id
  // of 32767.
  E* create() {
    E* made = new (std::nothrow) E{};
    if (made == nullptr) return nullptr;
    if (count <= 0 || head == nullptr) {
      made->id = 1;
      head = made;
      count = 1;
      return made;
    }
    E* last = head;
    while (last->next != nullptr) last = last->next;
    if (last->id == INT16_MAX) {
      delete made;
      return nullptr;
    }
    made->id = static_cast<int16_t>(last->id + 1);
    last->next = made;
    ++count;
    return made;
  }
  E* get(int16_t id) const {
    if (count <= 0) return nullptr;
    for (E* e = head; e != nullptr; e = e->next)
      if (e->id == id) return e;
    return nullptr;
  }
  // Walking the links rather than the elements lets the head be unlinked like any other element.
  // Only the element is freed: states that its pointers refer to must be released by the caller
  // beforehand.
  int32_t remove(int16_t id) {
    if (count < 1) return kReError;
    for (E** at = &head; *at != nullptr; at = &(*at)->next) {
      if ((*at)->id != id) continue;
      E* gone = *at;
      *at = gone->next;
      delete gone;
      --count;
      return kReOk;
    }
    return kReError;
  }
};

List<AppElement> apps;
List<DBElement> databases;
List<VDBElement> handles;

}  // namespace

AppElement* createAppElement() { return apps.create(); }
AppElement* getAppElement(int16_t id) { return apps.get(id); }
int32_t deleteAppElement(int16_t id) { return apps.remove(id); }
DBElement* createDBElement() { return databases.create(); }
int32_t deleteDBElement(int16_t id) { return databases.remove(id); }
VDBElement* createVDBElement() { return handles.create(); }
VDBElement* getVDBElement(int16_t id) { return handles.get(id); }
int32_t deleteVDBElement(int16_t id) { return handles.remove(id); }

// The application id is part of the key, so two applications that open the same file get separate
// shared states.
DBElement* getDBElement(int16_t applicationId, const RE_path_rec* path) {
  if (databases.count <= 0) return nullptr;
  for (DBElement* e = databases.head; e != nullptr; e = e->next)
    if (e->applicationId == applicationId && SLpthcmp(e->directory, path->directory) == 0 &&
        SLstrcmp(reinterpret_cast<const unsigned char*>(e->fileName),
                 reinterpret_cast<const unsigned char*>(path->fileName)) == 0)
      return e;
  return nullptr;
}

VDBElement* firstVDBElementOf(int16_t applicationId) {
  for (VDBElement* e = handles.head; e != nullptr; e = e->next)
    if (e->applicationId == applicationId) return e;
  return nullptr;
}

int16_t application_count() { return apps.count; }
int16_t database_count() { return databases.count; }
int16_t handle_count() { return handles.count; }

int16_t REOpenApplication(RE_err_rec* err) {
  AppElement* e = createAppElement();
  if (e == nullptr) {
    REErrSet(err, kReError, kErrNoApplication, kModAppRegistry);
    return -1;
  }
  return e->id;
}

int32_t RECloseApplication(int16_t id) { return deleteAppElement(id); }

// Hands out a pointer into the application's element, which is valid only until that application
// is closed.
int32_t REWakeApplication(int16_t id, uint16_t** userDictApp, RE_err_rec* err) {
  AppElement* e = getAppElement(id);
  if (e == nullptr) {
    REErrSet(err, kReError, kErrNoApplication, kModAppRegistry);
    return kReError;
  }
  *userDictApp = &e->userDictApp;
  return kReOk;
}

namespace {

// Releases a shared state that no handle uses any more, with its element.
int32_t drop_shared(DBElement* db, RE_err_rec* err) {
  int32_t answer = kReOk;
  if (db->rdb != nullptr) {
    // A failed stop is recorded but does not end the release: the state and its element go in
    // either case, and `db` must not be used afterwards.
    if (REstprdb(db->rdb) != 0) {
      REErrSet(err, kReError, kErrCloseDatabase, kModDbRegistry);
      answer = kReError;
    }
    delete db->rdb;
    db->rdb = nullptr;
  }
  if (deleteDBElement(db->id) != 0) {
    REErrSet(err, kReError, kErrRegistry, kModDbRegistry);
    answer = kReError;
  }
  return answer;
}

}  // namespace

// Answers the new handle's id, or -1 with the error recorded. Each failure undoes the steps
// already taken, so a failed open leaves neither a handle nor an extra reference behind.
int16_t REOpenDatabase(RE_db_blk* block) {
  RE_err_rec* err = block->err;
  const RE_path_rec* path = block->path;
  auto fail = [&](int16_t code) {
    REErrSet(err, kReError, code, kModDbRegistry);
    return static_cast<int16_t>(-1);
  };
  // These limits make the unbounded copies below fit: a file name has at most 254 characters and a
  // NUL, within the element's 256 bytes.
  if (path == nullptr || path->directory == nullptr || path->fileName == nullptr ||
      strnlen(path->directory, kSlPathSize) >= kSlPathSize ||
      strnlen(path->fileName, 255) >= 255)
    return fail(kErrRegistry);
  DBElement* db = getDBElement(block->applicationId, path);
  bool reused = db != nullptr;
  if (reused) {
    // The reference is counted before the handle exists, so every later failure has to go through
    // undo_shared.
    ++db->references;
  } else {
    if (verifyDBFiles(path) != 0) return fail(kErrRegistry);       // stage 10
    db = createDBElement();                                        // stage 20
    if (db == nullptr) return fail(kErrRegistry);
    db->references = 1;
    db->wakes = 0;
    db->applicationId = block->applicationId;
    SLpthcpy(db->directory, path->directory);
    strcpy(db->fileName, path->fileName);
    db->rdb = new (std::nothrow) RE_rdb{};                         // stage 40
    if (db->rdb == nullptr) {
      deleteDBElement(db->id);
      return fail(kErrMemory);
    }
    SLpthcpy(db->rdb->directory, path->directory);
    strcpy(db->rdb->fileName, path->fileName);
    uint16_t* userDictApp = nullptr;                               // stage 60
    if (REWakeApplication(block->applicationId, &userDictApp, err) != 0 ||
        REintrdb(path, db->rdb, err) != 0) {
      delete db->rdb;
      db->rdb = nullptr;
      deleteDBElement(db->id);
      return fail(kErrRegistry);
    }
    // The value is copied, and only when the shared state is first made; a reused state keeps what
    // it has.
    db->rdb->userDictApp = *userDictApp;
  }
  // A reused state had at least one reference before this call, so giving ours back cannot bring
  // it to zero. A state made by this call has no other user and is dropped whole.
  auto undo_shared = [&]() {
    if (reused) {
      --db->references;
    } else {
      drop_shared(db, err);
    }
  };
  VDBElement* handle = createVDBElement();                         // stage 90
  if (handle == nullptr) {
    undo_shared();
    return fail(kErrRegistry);
  }
  handle->applicationId = block->applicationId;
  handle->db = db;
  handle->mode = kModeIdle;
  handle->state = kHandleIdle;
  handle->vdb = new (std::nothrow) RE_vdb{};                       // stage 110
  if (handle->vdb == nullptr) {
    deleteVDBElement(handle->id);
    undo_shared();
    return fail(kErrMemory);
  }
  if (REintvdb(db->rdb, handle->vdb, block) != 0) {                // stage 130
    delete handle->vdb;
    deleteVDBElement(handle->id);
    undo_shared();
    return fail(kErrRegistry);
  }
  handle->vdb->progress = block->progress;
  return handle->id;
}

// An unknown id gives a warning, not an error. `block` may be null, as it is when RECloseDBApp
// closes the handles.
int32_t RECloseDBInt(int16_t id, RE_err_rec* err, RE_db_blk* block) {
  VDBElement* handle = getVDBElement(id);
  if (handle == nullptr) {
    REErrSet(err, kReWarning, kErrNoHandle, kModDbRegistry);
    return kReWarning;
  }
  // Personal dictionaries on the handle point into its state: they go first.
  if (const RE_pd_hooks* hooks = personal_hooks(); hooks != nullptr && hooks->closeHandle != nullptr)
    hooks->closeHandle(id, err);
  int32_t answer = kReOk;
  // Taken now because the handle's element is freed before the reference is given back.
  DBElement* db = handle->db;
  if (REstpvdb(handle->vdb, block) != 0) {
    REErrSet(err, kReError, kErrCloseDatabase, kModDbRegistry);
    answer = kReError;
  }
  delete handle->vdb;
  handle->vdb = nullptr;
  if (deleteVDBElement(id) != 0) {
    REErrSet(err, kReError, kErrRegistry, kModDbRegistry);
    answer = kReError;
  }
  if (--db->references > 0) return answer;
  if (drop_shared(db, err) != 0) answer = kReError;
  return answer;
}

int32_t RECloseDatabase(RE_db_blk* block) {
  return RECloseDBInt(block->handleId, block->err, block);
}

int32_t RECloseDBApp(RE_app_blk* app) {
  int32_t answer = kReOk;
  // The search restarts from the head because the close frees the element just found. The loop
  // ends because a close removes the element even when stopping its state fails.
  while (VDBElement* handle = firstVDBElementOf(app->applicationId))
    if (RECloseDBInt(handle->id, app->err, nullptr) == kReError) answer = kReError;
  return answer;
}

int32_t REWakeDatabase(int16_t id, int16_t mode, RE_rdb** rdb, RE_vdb** vdb, RE_err_rec* err) {
  VDBElement* handle = getVDBElement(id);
  if (handle == nullptr) {
    REErrSet(err, kReError, kErrNoHandle, kModDbRegistry);
    return kReError;
  }
  if (handle->state == kHandleAwake) {
    REErrSet(err, kReError, kErrAwake, kModDbRegistry);
    return kReError;
  }
  // Cleared on every wake, so that a mode saved earlier cannot be restored by the wrong sleep.
  handle->reservedMode = 0;
  if (handle->state == kHandleReserved) {
    // A reserved handle accepts its own mode, and string-table mode on either side. Reserved in
    // mode 22, it refuses a wake in 20 but takes one in 34, saving 22 in reservedMode.
    if (handle->mode != kModeStringTable && mode != kModeStringTable && handle->mode != mode) {
      REErrSet(err, kReError, kErrReserved, kModDbRegistry);
      return kReError;
    }
    // A string-table call inside a reserved operation gives the operation's
    // mode back when it sleeps.
    if (mode == kModeStringTable && handle->mode != kModeStringTable)
      handle->reservedMode = handle->mode;
  }
  handle->state = kHandleAwake;
  handle->mode = mode;
  REvlock(handle->vdb);
  // The shared lock is taken by the first awake handle of a database and released by the last.
  // With two handles the count goes 1, 2, 1, 0, and only the first and last steps touch the lock.
  if (++handle->db->wakes == 1) RErlock(handle->db->rdb);
  // The handle's state refers to the caller's error record only while awake; RESleepDatabase
  // clears it.
  handle->vdb->err = err;
  if (rdb) *rdb = handle->db->rdb;
  if (vdb) *vdb = handle->vdb;
  return kReOk;
}

int32_t RESleepDatabase(int16_t id, int16_t state, RE_err_rec* err) {
  VDBElement* handle = getVDBElement(id);
  if (handle == nullptr) {
    REErrSet(err, kReError, kErrNoHandle, kModDbRegistry);
    return kReError;
  }
  if (handle->state != kHandleAwake) {
    REErrSet(err, kReError, kErrNotAwake, kModDbRegistry);
    return kReError;
  }
  // Any requested state other than reserved puts the handle to idle.
  handle->state = state == kHandleReserved ? kHandleReserved : kHandleIdle;
  if (handle->state == kHandleIdle) {
    handle->mode = kModeIdle;
  } else if (handle->reservedMode != 0) {
    // Ends a string-table call inside a reserved operation: a handle reserved in 22 and woken in
    // 34 goes back to 22. With no saved mode, it stays reserved in the mode it was woken in.
    handle->mode = handle->reservedMode;
  }
  handle->reservedMode = 0;
  int32_t answer = kReOk;
  if (REvunlok(handle->vdb, err) == kReError) {
    REErrSet(err, kReError, kErrRegistry, kModDbRegistry);
    answer = kReError;
  }
  handle->vdb->err = nullptr;
  if (--handle->db->wakes > 0) return answer;
  // A count below zero means sleeps outnumber wakes; it is reset to zero and the shared lock is
  // left alone.
  if (handle->db->wakes < 0) {
    handle->db->wakes = 0;
    REErrSet(err, kReError, kErrRegistry, kModDbRegistry);
    return kReError;
  }
  RErunlok();
  return answer;
}

}  // namespace lingu::reference
