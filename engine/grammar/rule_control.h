// Rule control: the state of one rule, the names of the rule classes and
// subtypes in a wanted language, the description of a class, switching rules
// on and off (in the switches in force, in the rule profile, or both), and
// loading, restoring and reporting the profile's switch blocks.
#pragma once

#include <cstdint>

#include "engine/proof/call_blocks.h"
#include "engine/support/instance.h"

// One record of a listing; zero-filled when made, appended at the list's end.
struct PRruleInfo {
  unsigned char* text;   // the name, owned; null for a query
  uint16_t textSize;     // stored length plus one
  uint8_t number;        // class, or subtype for subtype records
  uint8_t state;         // 1/2 on/off in the profile copy, 4/8 on/off in the live map
  uint8_t textLanguage;
  PRruleInfo* next;
};

struct _PR_RULE_IO {
  uint8_t appId;
  uint8_t dbId;
  uint8_t reserved;      // must be 0
  uint8_t ruleClass;
  uint8_t subtype;       // 0: the class itself
  uint8_t textLanguage;
  uint8_t switchBits;    // 512: 1 on, 2 off in the profile copy; 4 on, 8 off in the live map
  uint8_t maxRecords;    // 1024: most records to return
  PRruleInfo* records;
  uint8_t recordCount;
  uint16_t blockReport;  // 1792: 3, 4 or 5 for block 1, 2 or 3; 0 none
  _PR_STATUS status;
};

// Functions 17, 256, 512, 768, 1024, 1280, 1536, 1792; returns the class.
LINGU_API int32_t PRrule(_PR_RULE_IO* io, int16_t function, int16_t sub);
