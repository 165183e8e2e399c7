// The compact dictionary: a sorted in-memory store of variable-length
// records packed into fixed-size data pages, indexed through pages of slots
// kept as rings, so that an insertion keeps the order without moving record
// bytes. Also the doubly linked page lists under it and the user word lists
// (plain text files loaded into a compact dictionary and saved safely).
#pragma once

#include <cstdint>

#include "modules/hungarian/module_charset.h"

namespace lingu::hungarian {

struct dlk_node {
  dlk_node* prev;
  dlk_node* next;
};
struct dlk_list {
  dlk_node* first;
  dlk_node* last;
};

void dlk_link(dlk_list* list, dlk_node* node, dlk_node* before);
void dlk_unlink(dlk_list* list, dlk_node* node);
dlk_node* dlk_next(dlk_node* node);
dlk_node* dlk_prev(dlk_node* node);

enum : uint32_t { kCdictUnique = 1, kCdictFold = 2 };

struct cdict {
  const charset* set;
  int32_t modified;
  uint32_t flags;
  int32_t count;
  int32_t page_bytes;
  int32_t slots_per_page;
  dlk_list data_pages;
  dlk_list index_pages;
};

struct cdict_position {
  void* data_page;
  int32_t offset;
  void* index_page;
  int32_t in_page;
  const unsigned char* record;  // the record's bytes
};

void cdict_init(cdict* d, const charset* set, int32_t pageBytes, int32_t slotsPerPage, uint32_t flags);
void cdict_finish(cdict* d);
int32_t cdict_size(const cdict* d);
int32_t cdict_add(cdict* d, const void* record, int32_t size);
int cdict_access(const cdict* d, int32_t index, cdict_position* out);
int32_t cdict_find_first(const cdict* d, const unsigned char* key, int32_t length);
int32_t cdict_locate_first(const cdict* d, const unsigned char* key, int32_t length);
int cdict_delete(cdict* d, int32_t index);
// The record at `index`, or null.
const unsigned char* cdict_record(const cdict* d, int32_t index);

void letter_stat(const charset* set, const unsigned char* word, int32_t* initialCapital, int32_t* capitals,
                 int32_t* smallLetters);

// User word lists. A line parser turns one line (NUL-ended, line feed and
// trailing blanks dropped) into a record; a line writer turns record
// `index` back into a line (0 past the last record).
using UserLineParser = int32_t (*)(cdict* d, const char* line);
using UserLineWriter = int (*)(const cdict* d, int32_t index, char* line, int32_t size);
int32_t user_list_load(cdict* d, const char* path, UserLineParser parse);
int32_t user_list_save(cdict* d, const char* path, UserLineWriter write);

}  // namespace lingu::hungarian
