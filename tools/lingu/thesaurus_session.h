// The thesaurus engine started and one language's database opened for a
// `lingu thesaurus...` command; both are closed again when the session ends.
#pragma once

#include <string>

#include "reference/core/calls.h"

namespace lingu::host {

// UTF-8 to the thesaurus engine's 8-bit text; false when a character has
// no byte.
bool to_engine(const std::string& utf8, std::string* out);

// "PROGRAM: WHAT: call-level code C, internal code I, module M" on standard
// error, for a thesaurus call that failed.
void print_engine_codes(const char* program, const char* what, const RE_err_rec* err);

class ThesaurusSession {
 public:
  // `program` begins every message ("lingu thesaurus").
  explicit ThesaurusSession(const char* program) : program_(program) {}
  ~ThesaurusSession();
  ThesaurusSession(const ThesaurusSession&) = delete;
  ThesaurusSession& operator=(const ThesaurusSession&) = delete;

  // Opens the database of `lang` in `dataDirectory`; false with the reason
  // on standard error for a language without a thesaurus, an engine that
  // could not start or a database that does not open (its codes printed).
  bool open(const std::string& lang, const std::string& dataDirectory);

  RE_app_blk* app() const { return app_; }
  RE_db_blk* db() const { return db_; }
  RE_path_rec* path() { return &path_; }
  // The database file as opened, for messages.
  std::string file() const { return directory_ + fileName_; }
  void print_codes(const char* what, const RE_err_rec* err) const {
    print_engine_codes(program_, what, err);
  }

 private:
  const char* program_;
  RE_app_blk* app_ = nullptr;
  RE_db_blk* db_ = nullptr;
  std::string directory_, fileName_;
  RE_path_rec path_{};
};

}  // namespace lingu::host
