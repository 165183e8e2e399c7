// The three process-wide registries of the reference engine: applications,
// shared database states and database handles, with the wake and sleep
// protocol of the handles.
#pragma once

#include <cstdint>

#include "reference/core/handle_state.h"
#include "reference/core/shared_state.h"

namespace lingu::reference {

// Handle states and access modes.
inline constexpr int16_t kHandleIdle = 0;
inline constexpr int16_t kHandleReserved = 2;
inline constexpr int16_t kHandleAwake = 4;
inline constexpr int16_t kModeIdle = 10;
inline constexpr int16_t kModeDb = 12;
inline constexpr int16_t kModeAlternatives = 14;
inline constexpr int16_t kModeAnagrams = 16;
inline constexpr int16_t kModeWildcard = 18;
inline constexpr int16_t kModeScan = 20;
inline constexpr int16_t kModeEntry = 22;
inline constexpr int16_t kModeHeadwords = 26;
inline constexpr int16_t kModeToc = 28;
inline constexpr int16_t kModeStringTable = 34;
inline constexpr int16_t kModeInflected = 36;
inline constexpr int16_t kModeVerifyList = 38;

struct AppElement {
  int16_t id;
  uint16_t userDictApp;
  AppElement* next;
};

struct DBElement {
  int16_t id;
  int16_t applicationId;
  _SLPATH directory;
  char fileName[256];
  int16_t references;
  int16_t wakes;
  RE_rdb* rdb;
  DBElement* next;
};

struct VDBElement {
  int16_t id;
  int16_t applicationId;
  int16_t mode;
  int16_t state;
  int16_t reservedMode;   // the mode a reserved handle keeps beside a mode-34 wake
  DBElement* db;
  RE_vdb* vdb;
  VDBElement* next;
};

// List operations.
AppElement* createAppElement();
AppElement* getAppElement(int16_t id);
int32_t deleteAppElement(int16_t id);
DBElement* createDBElement();
DBElement* getDBElement(int16_t applicationId, const RE_path_rec* path);
int32_t deleteDBElement(int16_t id);
VDBElement* createVDBElement();
VDBElement* getVDBElement(int16_t id);
int32_t deleteVDBElement(int16_t id);
// The first handle of an application, or null.
VDBElement* firstVDBElementOf(int16_t applicationId);

int16_t REOpenApplication(RE_err_rec* err);
int32_t RECloseApplication(int16_t id);
int32_t REWakeApplication(int16_t id, uint16_t** userDictApp, RE_err_rec* err);
int16_t REOpenDatabase(RE_db_blk* block);
int32_t RECloseDatabase(RE_db_blk* block);
int32_t RECloseDBInt(int16_t handle, RE_err_rec* err, RE_db_blk* block);
int32_t RECloseDBApp(RE_app_blk* app);
int32_t REWakeDatabase(int16_t handle, int16_t mode, RE_rdb** rdb, RE_vdb** vdb, RE_err_rec* err);
int32_t RESleepDatabase(int16_t handle, int16_t state, RE_err_rec* err);

// Counts of the lists, for tests and diagnostics.
int16_t application_count();
int16_t database_count();
int16_t handle_count();

}  // namespace lingu::reference
