// The morph data file: its section directory, the three morph databases
// (stems, the Hungarian second database of middle morphemes, endings) with
// their block caches and prefix search, and the compatibility matrices.
#pragma once

#include <cstdint>

namespace lingu::hungarian {

struct hdr_entry {
  uint32_t id;
  uint32_t offset;
  uint32_t reserved;
};

struct hdr_dir {
  uint32_t head[2];
  int32_t count;
  hdr_entry* entries;
};

int32_t hdr_init(hdr_dir** out, const char* path);
// The offset of the first section with this id, or -1.
int64_t hdr_find(const hdr_dir* dir, uint32_t id);
void hdr_finish(hdr_dir* dir);

struct db_slot {
  unsigned char* block;
  int32_t entry;  // index entry whose block the slot holds, or -1
};

struct db_entry {
  unsigned char* key;  // the key with its NUL, then own x (1 + infosize) record bytes
  uint32_t block_offset;
  int16_t own;
  int16_t total;
  int32_t link_entry;
  int32_t link_record;
};

struct db_base {
  int32_t fd;
  uint32_t blocks_offset;
  db_slot* cache;
  db_entry* entries;
  int32_t count;
  int32_t block_size;
  int32_t infosize;
  int32_t embmax;
  int32_t slots;
  int32_t preload;
  uint64_t file_size;
  // Block reads since the database was made (for the benchmarks).
  uint64_t reads;
};

// Largest key, in bytes without its NUL.
inline constexpr int kMorphMaxKey = 32;

int32_t db_init(db_base** out, const char* path, int64_t blocksOffset, int64_t indexOffset,
                int32_t slots, int32_t preload);
void db_set_file(db_base* db, int32_t fd);
int32_t db_search(db_base* db, const unsigned char* word, unsigned char* result);
int32_t db_get_embmax(const db_base* db);
int32_t db_get_infosize(const db_base* db);
void db_finish(db_base* db);
int32_t db_prefix_len(const unsigned char* a, const unsigned char* b);

int32_t mt_init(unsigned char** first, unsigned char** second, const char* path, int64_t offset);
int mt_match(const unsigned char* matrix, int a, int b);
void mt_finish(unsigned char* first, unsigned char* second);

}  // namespace lingu::hungarian
