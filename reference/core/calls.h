// The public calls that open and close applications and database handles.
#pragma once

#include <cstdint>

#include "reference/core/blocks.h"

// Function 100; commands 470 register the application, 480 end it. Answers
// 0 or 8 (0 also when a warning stands in the record).
LINGU_API int32_t REapp(RE_app_blk* block, uint16_t function, uint16_t command);
// Function 100; commands 470 open a handle on the database named by the
// block's path record, 460 reset the handle's settings, 480 close it.
LINGU_API int32_t REdb(RE_db_blk* block, uint16_t function, uint16_t command);
