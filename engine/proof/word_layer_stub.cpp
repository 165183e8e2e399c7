// Stand-in for the word layer until it is built. Opening a language checks
// the main lexicon's header as the word layer does, keeps the lexicon file
// open for the rule-section loaders, loads the hyphenation patterns and
// answers ready. Words are not yet verified: every other operation answers 8.
//
// This whole file is replaced by the word layer.
#include <cstdlib>
#include <cstring>

#include "engine/proof/hyphen_request.h"
#include "engine/proof/word_request.h"
#include "engine/support/byte_order.h"
#include "engine/support/files.h"

using namespace lingu;

// One open language. open_language builds it and hands it to the request only on success;
// close_language releases it together with the file and the hyphenation request it holds.
struct IcContext {
  int32_t file;
  IhRequest* ihReq;
  uint16_t userDictApp;
};

namespace {

constexpr int32_t kOpen = 1;
constexpr int32_t kClose = 2;
constexpr int kHeaderSize = 1024;
constexpr uint32_t kNotReady = 0x800;

void close_language(IcRequest* request) {
  IcContext* context = request->context;
  // The ready bit goes first, even when there is no context, so later operations are turned away.
  request->state = static_cast<int16_t>(request->state & ~kIcStateReady);
  if (context == nullptr) return;
  if (context->file >= 0) SLClose(context->file);
  if (context->ihReq != nullptr) {
    // IHterm has to run before the block it works on is freed.
    IHterm(context->ihReq);
    std::free(context->ihReq);
  }
  std::free(context);
  request->context = nullptr;
}

// Undoes a partial opening and adds the reason to the state. The request does not point at the
// context yet, so freeing it leaves no dangling pointer.
int32_t fail_open(IcRequest* request, IcContext* context, int16_t state) {
  request->state = static_cast<int16_t>(request->state | state);
  if (context->file >= 0) SLClose(context->file);
  std::free(context);
  return 8;
}

int32_t open_language(IcRequest* request) {
  request->state = 0;
  auto* context = static_cast<IcContext*>(std::calloc(1, sizeof(IcContext)));
  if (context == nullptr) {
    request->state = kIcStateMemory;
    return 8;
  }
  // The zeroed block would otherwise name file 0, which the tests for file >= 0 would close.
  context->file = -1;
  const uint8_t language = request->language;
  // Languages 4 and 18 open without a lexicon file: the file stays -1 and the options are fixed at
  // 128.
  if (language != 4 && language != 18) {
    if (SLOpen(request->lexDir, request->lexName, &context->file, 0) != 0)
      return fail_open(request, context, kIcStateOpenFailed);
    unsigned char header[kHeaderSize];
    uint32_t got = 0;
    if (SLHRead(context->file, kHeaderSize, header, &got) != 0)
      return fail_open(request, context, kIcStateReadFailed);
    if (header[0] != 'C' || read_be16(header + 384) != 6 || read_be16(header + 388) < 5)
      return fail_open(request, context, kIcStateBadHeader);
    // A language byte of 0 in the header is read as 19. A request for language 0 takes over the
    // file's language; another request must match it, so 5 against a header byte of 0 fails.
    const uint8_t fileLanguage = header[387] == 0 ? 19 : header[387];
    if (request->language == 0) request->language = fileLanguage;
    if (request->language != fileLanguage)
      return fail_open(request, context, kIcStateLanguageDiffers);
    request->optSupported = read_be16(header + 478);
  } else {
    request->optSupported = 128;
  }
  // The supported dialects are bit sets: 192 is 128 + 64, and 240 adds 32 and 16.
  switch (request->language) {
    case 2: case 3: case 8: case 15:
      request->dialectSupported = 192;
      break;
    case 5:
      request->dialectSupported = 240;
      break;
    default:
      request->dialectSupported = 128;
      break;
  }
  request->ignoreChar = '=';
  if (request->hyphenate != 0 && request->language != 14) {
    auto* ih = static_cast<IhRequest*>(std::calloc(1, sizeof(IhRequest)));
    // Running out of memory fails the whole opening, while patterns that do not load only switch
    // hyphenation off.
    if (ih == nullptr) return fail_open(request, context, kIcStateMemory);
    ih->op = 0;
    ih->language = request->language;
    std::memcpy(ih->dir, request->hyphDir, sizeof ih->dir);
    std::memcpy(ih->name, request->hyphName, sizeof ih->name);
    if (IHhyp(reinterpret_cast<const unsigned char*>(""), ih) != 0) {
      std::free(ih);
      request->state = static_cast<int16_t>(request->state | kIcStateHyphenationFailed);
      // Clearing the switch keeps the hyphenation-ready bit below from being set.
      request->hyphenate = 0;
    } else {
      context->ihReq = ih;
    }
  }
  if (request->hyphenate != 0)
    request->state = static_cast<int16_t>(request->state | kIcStateHyphenationReady);
  // The ready bit and the context are set last, when nothing can fail any more.
  request->state = static_cast<int16_t>(request->state | kIcStateReady);
  request->context = context;
  return 0;
}

}  // namespace

int32_t ICspl(const unsigned char* /*word*/, IcRequest* request) {
  if (request == nullptr) return 8;
  request->wordFlags = 0;
  request->ruleCode = 0;
  request->refusals = 0;
  // The answer stays 8 unless the opening succeeds or an open language is closed.
  int32_t answer = 8;
  if (request->op == kOpen) {
    answer = open_language(request);
  } else if ((request->state & kIcStateReady) == 0) {
    request->wordFlags |= kNotReady;
  } else if (request->op == kClose) {
    close_language(request);
    answer = 0;
  }
  request->result = answer;
  return answer;
}

namespace lingu::LINGU_INSTANCE_NS {

int32_t word_layer_lexicon_file(const IcRequest* request) {
  if (request == nullptr || request->context == nullptr) return -1;
  return request->context->file;
}

void word_layer_set_user_dict_app(IcRequest* request, uint16_t application) {
  if (request != nullptr && request->context != nullptr)
    request->context->userDictApp = application;
}

IhRequest* word_layer_hyphenation(IcRequest* request) {
  return request != nullptr && request->context != nullptr ? request->context->ihReq : nullptr;
}

// The context takes over the request: close_language ends it with IHterm and std::free, so it must
// come from malloc or calloc.
void word_layer_attach_hyphenation(IcRequest* request, IhRequest* hyphenation) {
  if (request != nullptr && request->context != nullptr) request->context->ihReq = hyphenation;
}

// Ownership goes back to the caller, and close_language no longer frees the request.
IhRequest* word_layer_detach_hyphenation(IcRequest* request) {
  IhRequest* hyphenation = word_layer_hyphenation(request);
  if (hyphenation != nullptr) request->context->ihReq = nullptr;
  return hyphenation;
}

}  // namespace lingu::LINGU_INSTANCE_NS
