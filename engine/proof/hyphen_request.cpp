/*
 * Routes a request by its op to loading, hyphenating or freeing, and leaves the answer in the
 * block as well as returning it.
 */
#include "engine/proof/hyphen_request.h"

#include "engine/proof/hyphenation_file.h"
#include "engine/proof/hyphenation_lookup.h"

int32_t IHhyp(const unsigned char* word, IhRequest* request) {
  if (request == nullptr) return 8;
  // IHinit only ORs bits into refusal and loadErrors, so stale ones would survive without this.
  request->refusal = 0;
  request->wordFlags = 0;
  request->loadErrors = 0;
  int32_t answer = 8;
  switch (request->op) {
    case 0:
      answer = IHinit(request);
      break;
    case 1:
      answer = word == nullptr ? 8 : lingu::LINGU_INSTANCE_NS::hyphenate_word(word, request, 0);
      break;
    case 2:
      answer = IHterm(request);
      break;
    default:
      break;
  }
  request->result = answer;
  return answer;
}
