/*
 * Brings the engine up for one command and takes it down again. open starts the application block,
 * creates the database block under it and opens the language's file; the destructor undoes
 * whatever part of that was reached, so callers can return straight after a failed open.
 */
#include "tools/lingu/thesaurus_session.h"

#include <cstdio>

#include "tools/lingu/encoding.h"
#include "tools/lingu/thesaurus_lookup.h"

namespace lingu::host {

bool ThesaurusSession::open(const std::string& lang, const std::string& dataDirectory) {
  const char* databaseFile = thesaurus_file_of(lang);
  if (databaseFile == nullptr) {
    std::fprintf(stderr, "%s: unknown language %s (en-US, en-GB, de-DE or de-CH)\n", program_,
                 lang.c_str());
    return false;
  }
  directory_ = dataDirectory;
  if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
  fileName_ = databaseFile;
  if (REmemory(reinterpret_cast<void**>(&app_), nullptr, kReAppBlock, 470, 0) != 0 ||
      REapp(app_, 100, 470) != 0 ||
      REmemory(reinterpret_cast<void**>(&db_), app_, kReDbBlock, 470, 0) != 0) {
    std::fprintf(stderr, "%s: the engine could not start\n", program_);
    return false;
  }
  // path_ points into directory_ and fileName_, and db_ points at path_, so these members must
  // stay unchanged while the database is open.
  path_ = RE_path_rec{directory_.data(), fileName_.data()};
  db_->path = &path_;
  db_->requestedMask = 128;
  if (REdb(db_, 100, 470) != 0) {
    print_codes(file().c_str(), db_->err);
    return false;
  }
  return true;
}

bool to_engine(const std::string& utf8, std::string* out) {
  out->clear();
  for (size_t at = 0; at < utf8.size();) {
    // A byte of 0 marks a character without a counterpart; out then holds the part converted so
    // far.
    Decoded d = decode_one(utf8, at);
    if (d.byte == 0) return false;
    out->push_back(static_cast<char>(d.byte));
    at += static_cast<size_t>(d.size);
  }
  return true;
}

void print_engine_codes(const char* program, const char* what, const RE_err_rec* err) {
  std::fprintf(stderr, "%s: %s: call-level code %d, internal code %d, module %u\n", program, what,
               err->callCode, err->internalCode, err->module);
}

ThesaurusSession::~ThesaurusSession() {
  // The database goes first because it was created under the application block.
  if (db_ != nullptr) {
    if (db_->handleId != 0) REdb(db_, 100, 480);
    REmemory(reinterpret_cast<void**>(&db_), nullptr, kReDbBlock, 480, 0);
  }
  if (app_ != nullptr) {
    REapp(app_, 100, 480);
    REmemory(reinterpret_cast<void**>(&app_), nullptr, kReAppBlock, 480, 0);
  }
}

}  // namespace lingu::host
