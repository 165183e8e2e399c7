#include "engine/userdict/word_requests.h"

// Until the dictionary table exists, no dictionary is open: every lookup finds
// nothing.
int32_t PDword(PdWordRequest* request, uint16_t /*kind*/, uint16_t /*operation*/) {
  if (request == nullptr) return 8;
  request->count = 0;
  request->status.statusClass = 8;
  request->status.statusCode = 5112;
  return kPdNothingFound;
}
