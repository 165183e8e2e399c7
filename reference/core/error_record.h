// The reference engine's error record and the frame that every engine call
// follows: one record per control block, filled by the public calls
// (call-level code) and by the inner layers (internal code), with the module
// number of the place that recorded.
#pragma once

#include <cstdint>

#include "engine/support/instance.h"

struct RE_err_rec {
  int32_t status;        // 0 nothing, 4 a warning, 8 an error
  int16_t warningCode;   // negative, 0 for none
  int16_t callCode;      // recorded by REErrAPI
  int16_t internalCode;  // recorded by REErrSet
  uint16_t module;       // where it was recorded
};

namespace lingu::reference {

// Severities and answers.
inline constexpr int32_t kReOk = 0;
inline constexpr int32_t kReWarning = 4;
inline constexpr int32_t kReError = 8;

// Commands.
inline constexpr uint16_t kCmdReset = 460;
inline constexpr uint16_t kCmdOpen = 470;
inline constexpr uint16_t kCmdClose = 480;
inline constexpr uint16_t kCmdNext = 490;
inline constexpr uint16_t kCmdContinue = 430;
inline constexpr uint16_t kCmdPrevious = 420;
inline constexpr uint16_t kCmdMore = 440;
inline constexpr uint16_t kCmdCheck = 240;

inline constexpr uint16_t kFunctionDefault = 100;

// Module numbers.
inline constexpr uint16_t kModApp = 130;
inline constexpr uint16_t kModAppRegistry = 160;
inline constexpr uint16_t kModDb = 250;
inline constexpr uint16_t kModDbRegistry = 275;
inline constexpr uint16_t kModWordIndexRead = 360;
inline constexpr uint16_t kModSectionLoader = 445;
inline constexpr uint16_t kModFileOpen = 500;
inline constexpr uint16_t kModHandleState = 510;
inline constexpr uint16_t kModTocList = 800;
inline constexpr uint16_t kModSelection = 820;
inline constexpr uint16_t kModTocPath = 840;

// Error codes of the frame and the core.
inline constexpr int16_t kErrMemory = -100;
inline constexpr int16_t kErrNoBuffer = -103;
inline constexpr int16_t kErrOpenFile = -201;
inline constexpr int16_t kErrReadFile = -204;
inline constexpr int16_t kErrSeekFile = -205;
inline constexpr int16_t kErrNoApplication = -230;
inline constexpr int16_t kErrRegistry = -240;
inline constexpr int16_t kErrNoHandle = -242;
inline constexpr int16_t kErrReserved = -244;
inline constexpr int16_t kErrNotAwake = -246;
inline constexpr int16_t kErrAwake = -248;
inline constexpr int16_t kErrWake = -250;
inline constexpr int16_t kErrSleep = -252;
inline constexpr int16_t kErrOpenDatabase = -254;
inline constexpr int16_t kErrCloseDatabase = -256;
inline constexpr int16_t kWarnTocPath = -350;
inline constexpr int16_t kErrEntryNumber = -402;
inline constexpr int16_t kWarnMask = -416;
inline constexpr int16_t kWarnNoToc = -451;
inline constexpr int16_t kErrWalk = -453;
inline constexpr int16_t kErrCodeRefused = -454;
inline constexpr int16_t kErrFunction = -462;
inline constexpr int16_t kErrCommand = -464;
inline constexpr int16_t kErrSelection = -470;
inline constexpr int16_t kErrStamp = -471;
inline constexpr int16_t kErrRegisterApp = -550;
inline constexpr int16_t kErrRemoveApp = -552;
inline constexpr int16_t kErrUserDictApp = -580;
inline constexpr int16_t kErrHeader = -600;
inline constexpr int16_t kErrSections = -610;
inline constexpr int16_t kErrSectionType = -620;
inline constexpr int16_t kErrHeadType = -630;
inline constexpr int16_t kErrHeadSubType = -640;
inline constexpr int16_t kErrUnknownSection = -670;
inline constexpr int16_t kErrEntrySection = -680;
inline constexpr int16_t kErrWordSection = -690;
inline constexpr int16_t kErrDirectory = -710;
inline constexpr int16_t kErrSubBlock = -720;
inline constexpr int16_t kErrCodePairs = -730;
inline constexpr int16_t kErrEndCode = -740;
inline constexpr int16_t kWarnStopped = -900;

}  // namespace lingu::reference

// Sets every field to 0.
LINGU_API void REErrClear(RE_err_rec* record);
// Records for an inner layer: an error only when no internal code stands yet
// (the module is then replaced); a warning only while nothing is recorded,
// otherwise it fills an empty warning code alone.
LINGU_API void REErrSet(RE_err_rec* record, int32_t severity, int16_t code, uint16_t module);
// Records for a public call: an error only when no call-level code stands yet
// (the module only when empty); a warning while no error stands (it replaces
// an earlier warning), otherwise it fills an empty warning code alone.
LINGU_API void REErrAPI(RE_err_rec* record, int32_t severity, int16_t code, uint16_t module);

// Unsigned decimal text of `value` into `buffer` (at least 11 bytes); answers
// REreverse's answer.
LINGU_API int32_t REitoa(uint32_t value, char* buffer);
// Reverses a text of 1 to 255 characters in place; the number of exchanges.
LINGU_API int32_t REreverse(char* text);
// Value of the leading decimal digits, wrapping as a signed 16-bit number.
LINGU_API int16_t REatoi(const char* text);
