// `PRDbInit`: the language of a new database is opened in the word layer, its
// options are narrowed by the language tables, and the rule section directory
// and every section of the language data file are loaded.
#include <cstdlib>
#include <cstring>

#include "engine/proof/app_table.h"
#include "engine/proof/data_file.h"
#include "engine/proof/database.h"
#include "engine/proof/language_tables.h"
#include "engine/proof/options_narrowing.h"
#include "engine/proof/rule_sections.h"
#include "engine/proof/status.h"
#include "engine/proof/word_request.h"
#include "engine/support/byte_order.h"

using namespace lingu;
using namespace lingu::LINGU_INSTANCE_NS;

namespace {

constexpr uint8_t kHungarian = 4;
constexpr uint8_t kPortuguese = 12;
constexpr uint8_t kFinnish = 14;
constexpr uint8_t kEnglish = 16;
constexpr uint8_t kPolish = 18;
// Counted from the start of the language tables, not from the start of the file.
constexpr uint32_t kPermissionsAt = 156;

// These languages take the lexicon's file name from the morphology specification, and no rule
// section directory is read for them.
bool morph_language(uint8_t language) { return language == kHungarian || language == kPolish; }

// Copies a text into a fixed field; false when it does not fit.
bool copy_field(char* field, size_t size, const char* text) {
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  // The terminator needs a place too: a field of 13 bytes holds at most 12 characters. A text that
  // is too long is refused whole, never cut.
  if (length >= size) return false;
  std::memcpy(field, text, length + 1);
  return true;
}

// Opens the language in the word layer (the word call's mode 1).
int32_t open_word_layer(PrDbElem* db, uint8_t language, int16_t options, int16_t dialect) {
  IcRequest* request = db->request;
  request->wordResult = 0;
  request->wordFlags = 0;
  request->ignoreChar = db->special[4];
  request->op = 1;
  request->language = language;
  request->optAsked = options;
  request->dialectAsked = dialect;
  // Depends on the hyphenation name already in the request, so PRDbInit copies the file names
  // before it opens the word layer.
  request->hyphenate = request->hyphName[0] != 0 ? 1 : 0;
  return ICspl(reinterpret_cast<const unsigned char*>(""), request);
}

using Loader = int32_t (*)(PrAppElem*, PrDbElem*, const unsigned char*);

int32_t load_sections(PrAppElem* app, PrDbElem* db, const unsigned char* directory,
                      uint16_t numberFormat) {
  // Loading stops at the first failure. Sections already loaded stay in the database, where
  // PRDbTerm finds and frees them.
  const Loader before[] = {PRCtLoad, PRAffixLoad, PRChrLoad, PRPunInit};
  for (Loader load : before) {
    const int32_t rc = load(app, db, directory);
    if (rc != kPrDone) return rc;
  }
  // Kept out of the list because it also takes the number format and so does not match Loader.
  int32_t rc = PRExprInit(app, db, directory, numberFormat);
  if (rc != kPrDone) return rc;
  rc = PREndLoad(app, db, directory);
  if (rc != kPrDone) return rc;
  return PRHashLoad(app, db, directory);
}

}  // namespace

// Needs db->request to be allocated. On failure only the directory buffer is freed here;
// everything else made so far hangs from db, and the caller must end it with PRDbTerm, as PRdbOpen
// does.
int32_t PRDbInit(uint8_t language, int16_t options, int16_t dialect, PrAppElem* app, PrDbElem* db,
                 _PR_DB_IO* io) {
  IcRequest* request = db->request;
  const _SLFSPEC* lexicon = io->lexicon;
  if (lexicon == nullptr) return pr_fail(app, kPrErrFileSpecMissing, kPrBadCall, kPrFidDbInit);
  // For Hungarian and Polish the name and the directory come from two specifications: the name
  // from hungarianMorph, the path still from lexicon. Both must therefore be present.
  const _SLFSPEC* named = lexicon;
  if (morph_language(language)) {
    named = io->hungarianMorph;
    if (named == nullptr) return pr_fail(app, kPrErrFileSpecMissing, kPrBadCall, kPrFidDbInit);
  }
  if (!copy_field(request->lexName, sizeof request->lexName, named->name) ||
      !copy_field(request->lexDir, sizeof request->lexDir, lexicon->path))
    return pr_fail(app, kPrErrFileSpecMissing, kPrBadCall, kPrFidDbInit);
  if (io->hyphenation != nullptr &&
      (!copy_field(request->hyphName, sizeof request->hyphName, io->hyphenation->name) ||
       !copy_field(request->hyphDir, sizeof request->hyphDir, io->hyphenation->path)))
    return pr_fail(app, kPrErrFileSpecMissing, kPrBadCall, kPrFidDbInit);
  if (language == kFinnish && io->finnishMorph != nullptr) {
    // Owned by the request and freed with it in PRDbTerm. Without a Finnish specification it stays
    // null, which is no error.
    request->finnishSpec = static_cast<IcFinnishSpec*>(std::calloc(1, sizeof(IcFinnishSpec)));
    if (request->finnishSpec == nullptr)
      return pr_fail(app, kPrErrFinnishMemory, kPrResourceFailure, kPrFidDb);
    if (!copy_field(request->finnishSpec->dir, sizeof request->finnishSpec->dir,
                    io->finnishMorph->path) ||
        !copy_field(request->finnishSpec->name, sizeof request->finnishSpec->name,
                    io->finnishMorph->name))
      return pr_fail(app, kPrErrFileSpecMissing, kPrBadCall, kPrFidDbInit);
  }
  request->cacheBytes = io->cacheBytes;

  // Only 8 ends the open; any other result of the word layer lets it go on.
  if (open_word_layer(db, language, options, dialect) == 8) {
    request->state = static_cast<int16_t>(request->state & ~kIcStateReady);
    return pr_fail(app, kPrErrWordLayer, kPrResourceFailure, kPrFidDbInit);
  }
  if (io->hyphenation != nullptr) {
    // Missing hyphenation costs the flag and leaves a warning, but the database still opens.
    // database_open later reports the flags as granted.
    if ((request->state & kIcStateHyphenationFailed) != 0) {
      db->flags &= static_cast<uint16_t>(~kPrDbHyphenation);
      pr_fail(app, kPrErrHyphenationUnavailable, kPrWarning, kPrFidDbInit);
    } else {
      db->flags |= kPrDbHyphenation;
    }
  }
  io->optionsSupported = static_cast<int16_t>(request->optSupported);
  io->dialectsSupported = static_cast<int16_t>(request->dialectSupported);
  // The handle exists only once the word layer has opened the language. It is borrowed: PRDbTerm
  // does not close it directly.
  db->file = word_layer_lexicon_file(request);
  db->language = language;
  db->options = static_cast<uint16_t>(options);
  db->dialects = static_cast<uint16_t>(dialect);

  // For Hungarian and Polish these stay null and 0, which skips the section loading below and
  // passes PRLangLoad an offset of 0.
  unsigned char* directory = nullptr;
  uint32_t tablesAt = 0;
  if (!morph_language(language)) {
    unsigned char number[2];
    int32_t rc = data_read(db->file, kPrBlockNumberAt, 2, number);
    if (rc != 0) return pr_fail(app, rc, kPrResourceFailure, kPrFidDbInit);
    // The number is stored high byte first: bytes 1 and 2 mean block 258, and the directory starts
    // at 258 times kPrBlockSize. Block 0 means that there is no directory.
    const uint16_t block = read_be16(number);
    if (block == 0) return pr_fail(app, kPrErrNoDirectory, kPrResourceFailure, kPrFidDbInit);
    directory = static_cast<unsigned char*>(std::malloc(kPrDirectorySize));
    if (directory == nullptr) return pr_fail(app, kPrErrMemory, kPrResourceFailure, kPrFidDbInit);
    // The product is formed in 64 bits, so it cannot wrap before data_read checks the offset.
    rc = data_read(db->file, uint64_t{kPrBlockSize} * block, kPrDirectorySize, directory);
    if (rc != 0) {
      std::free(directory);
      return pr_fail(app, rc, kPrResourceFailure, kPrFidDbInit);
    }
    tablesAt = kPrBlockSize * read_be16(directory + kDirLanguageTablesBlock);
  }

  if (language == kEnglish || language == kPortuguese) {
    unsigned char permissions = 0;
    if (data_read(db->file, uint64_t{tablesAt} + kPermissionsAt, 1, &permissions) != 0) {
      std::free(directory);
      return pr_fail(app, kPrErrRead, kPrResourceFailure, kPrFidDbInit);
    }
    const NarrowedOptions narrowed =
        narrow_options(language, permissions, options, io->optionsSupported);
    // A warning only: the open goes on with the narrowed options.
    if (narrowed.warning) pr_fail(app, kPrErrOptionsNarrowed, kPrWarning, kPrFidDbInit);
    io->optionsSupported = static_cast<int16_t>(narrowed.supported);
    // The narrowed options go into the block, the database and the request alike, so that all
    // three agree.
    io->optionsAsked = static_cast<int16_t>(narrowed.asked);
    db->options = static_cast<uint16_t>(narrowed.asked);
    request->optAsked = narrowed.asked;
  }
  // Copied after the narrowing, so that a later modify is held to the reduced set.
  db->optionsSupported = io->optionsSupported;
  db->dialectsSupported = io->dialectsSupported;

  if (directory != nullptr) {
    const int32_t rc = load_sections(app, db, directory, io->numberFormat);
    // Freed before the result is looked at, so one call serves both outcomes.
    std::free(directory);
    if (rc != kPrDone) return rc;
  }
  // Runs for every language, with or without a directory, and also makes the variant list that the
  // block then shares with the database.
  const int32_t rc = PRLangLoad(io->lexicon, app, db, tablesAt, 0, &db->variantList);
  if (rc != kPrDone) return rc;
  io->variantList = db->variantList;
  return kPrDone;
}
