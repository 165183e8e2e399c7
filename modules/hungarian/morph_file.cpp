/*
 * Loads the morph data file's section directory, its databases and its pair of bit matrices, and
 * answers prefix lookups on them. db_init reads a whole sorted index into memory but leaves the
 * suffix blocks on disk, apart from those it may preload into cache slots. db_search finds the
 * index entry nearest below a word, takes matching prefixes from that entry and its link chain,
 * then scans the entry's block, which it fetches through the descriptor given to db_set_file.
 * Searches change the cache slots and the descriptor's position, so calls on one database must not
 * overlap. Failures come back as negative codes.
 */
#include "modules/hungarian/morph_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "modules/hungarian/buffered_file.h"
#include "modules/hungarian/morph_format.h"

namespace lingu::hungarian {
namespace {

// Bounds that keep a damaged index from asking for absurd memory.
constexpr int32_t kMaxEmbmax = 1024;
constexpr int32_t kMaxBlockSize = 1 << 20;
constexpr int32_t kMinIndexEntryBytes = 9;  // NUL, offset, own, total

// Returns 0 when the file can't be opened or measured; db_init then rejects a nonzero blocks
// offset or a nonempty index, since both are checked against this size.
uint64_t file_size_of(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd == -1) return 0;
  const off_t end = lseek(fd, 0, SEEK_END);
  close(fd);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// f_seek takes a 32-bit offset, so anything beyond 0x7FFFFFFF is refused here instead of being cut
// down to a wrong position.
bool seek_to(f_file* f, int64_t offset) {
  if (offset < 0 || offset > 0x7FFFFFFF) return false;
  return f_seek(f, static_cast<int32_t>(offset), 0) == offset;
}

// Relies on db->count covering the entries filled so far, which db_init keeps true while it loads.
void free_entries(db_base* db) {
  if (db->entries == nullptr) return;
  for (int32_t i = 0; i < db->count; ++i) std::free(db->entries[i].key);
  std::free(db->entries);
  db->entries = nullptr;
}

int32_t key_length(const db_entry& e) {
  return static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(e.key)));
}
// The records share the key's allocation and start right after its NUL, so they live exactly as
// long as the key.
const unsigned char* own_records(const db_entry& e) { return e.key + key_length(e) + 1; }

}  // namespace

// *out stays null on failure. On success the caller owns the directory and releases it with
// hdr_finish.
int32_t hdr_init(hdr_dir** out, const char* path) {
  *out = nullptr;
  auto* dir = static_cast<hdr_dir*>(std::calloc(1, sizeof(hdr_dir)));
  if (dir == nullptr) return -2101;
  f_file* f = f_open(path, kFileRead);
  if (f == nullptr) {
    std::free(dir);
    return -2102;
  }
  uint32_t count = 0;
  // The limit of 4096 entries is checked before the count is used to size the table.
  if (fgetl_lsb1st(f, &dir->head[0]) != 0 || fgetl_lsb1st(f, &dir->head[1]) != 0 ||
      fgetl_lsb1st(f, &count) != 0 || count > 4096) {
    f_close(f);
    std::free(dir);
    return -2104;
  }
  dir->count = static_cast<int32_t>(count);
  // An empty directory still allocates one entry, so a null result can only mean that memory ran
  // out.
  dir->entries = static_cast<hdr_entry*>(std::calloc(count == 0 ? 1 : count, sizeof(hdr_entry)));
  if (dir->entries == nullptr) {
    f_close(f);
    std::free(dir);
    return -2101;
  }
  for (uint32_t k = 0; k < count; ++k) {
    hdr_entry& e = dir->entries[k];
    if (fgetl_lsb1st(f, &e.id) != 0 || fgetl_lsb1st(f, &e.offset) != 0 ||
        fgetl_lsb1st(f, &e.reserved) != 0) {
      f_close(f);
      hdr_finish(dir);
      return -2104;
    }
  }
  f_close(f);
  *out = dir;
  return 0;
}

// Scans in file order, so the first of several equal ids wins. A null directory gives -1, like an
// unknown id.
int64_t hdr_find(const hdr_dir* dir, uint32_t id) {
  if (dir == nullptr) return -1;
  for (int32_t k = 0; k < dir->count; ++k)
    if (dir->entries[k].id == id) return dir->entries[k].offset;
  return -1;
}

void hdr_finish(hdr_dir* dir) {
  if (dir == nullptr) return;
  std::free(dir->entries);
  std::free(dir);
}

// Stops at the first difference or at the NUL of either string: "abce" and "abcd" give 3.
int32_t db_prefix_len(const unsigned char* a, const unsigned char* b) {
  int32_t n = 0;
  while (a[n] != 0 && a[n] == b[n]) ++n;
  return n;
}

// Builds the database in three passes: read and check the index, link entries to the earlier ones
// whose records they inherit, then set up the cache. Codes are -501 for memory, -202 for opening,
// -204 for unreadable or invalid data and -206 for a bad blocks offset.
int32_t db_init(db_base** out, const char* path, int64_t blocksOffset, int64_t indexOffset,
                int32_t slots, int32_t preload) {
  *out = nullptr;
  auto* db = static_cast<db_base*>(std::calloc(1, sizeof(db_base)));
  if (db == nullptr) return -501;
  // Marks that no descriptor is set, because the zero left by calloc would be a valid one.
  db->fd = -1;
  db->slots = slots;
  db->preload = preload;
  db->file_size = file_size_of(path);
  f_file* f = f_open(path, kFileRead);
  if (f == nullptr) {
    std::free(db);
    return -202;
  }
  // Usable only while f is open; the error paths after the index is read call db_finish directly.
  auto fail = [&](int32_t rc) {
    f_close(f);
    db_finish(db);
    return rc;
  };
  if (!seek_to(f, indexOffset)) return fail(-204);
  if (blocksOffset < 0 || static_cast<uint64_t>(blocksOffset) > db->file_size) return fail(-206);
  db->blocks_offset = static_cast<uint32_t>(blocksOffset);
  uint32_t count = 0, embmax = 0, blockSize = 0, infosize = 0;
  if (fgetl_lsb1st(f, &count) != 0 || fgetl_lsb1st(f, &embmax) != 0 ||
      fgetl_lsb1st(f, &blockSize) != 0 || fgetl_lsb1st(f, &infosize) != 0)
    return fail(-204);
  // embmax also bounds the fixed array in db_search, and the block size of at least 2 leaves room
  // for one item header. The count must fit the file: 1000 entries need at least 9000 bytes.
  if (embmax == 0 || embmax > kMaxEmbmax || blockSize < 2 || blockSize > kMaxBlockSize ||
      infosize > 16 || static_cast<uint64_t>(count) * kMinIndexEntryBytes > db->file_size)
    return fail(-204);
  db->embmax = static_cast<int32_t>(embmax);
  db->block_size = static_cast<int32_t>(blockSize);
  db->infosize = static_cast<int32_t>(infosize);
  db->entries = static_cast<db_entry*>(std::calloc(count == 0 ? 1 : count, sizeof(db_entry)));
  const size_t recordSize = 1 + infosize;
  // Holds one entry at a time: a key with its NUL plus up to embmax records, which is enough
  // because own <= total <= embmax is checked before the records are read.
  auto* work = static_cast<unsigned char*>(std::malloc(recordSize * embmax + kMorphMaxKey + 1));
  if (db->entries == nullptr || work == nullptr) {
    std::free(work);
    return fail(-501);
  }
  for (uint32_t i = 0; i < count; ++i) {
    int n = 0;
    for (;;) {
      const int c = f_getc_bin(f);
      if (c == -1) {
        std::free(work);
        return fail(-204);
      }
      // The terminating NUL is scrambled too, so the end of the key shows only after unscrambling.
      const uint8_t plain = morph_unscramble(static_cast<uint8_t>(c));
      work[n] = plain;
      if (plain == 0) break;
      if (++n > kMorphMaxKey) {  // a key longer than the limit: the index is damaged
        std::free(work);
        return fail(-204);
      }
    }
    uint32_t blockOffset = 0;
    int16_t own = 0, total = 0;
    if (fgetl_lsb1st(f, &blockOffset) != 0 || fgetw_lsb1st(f, &own) != 0 || fgetw_lsb1st(f, &total) != 0 ||
        own < 0 || total < own || total > static_cast<int32_t>(embmax)) {
      std::free(work);
      return fail(-204);
    }
    const size_t keyBytes = static_cast<size_t>(n) + 1;
    const size_t recordBytes = static_cast<size_t>(own) * recordSize;
    if (f_read(work + keyBytes, 1, recordBytes, f) != recordBytes) {
      std::free(work);
      return fail(-204);
    }
    // Own records are prefixes of the key, shortest first.
    for (int k = 0; k < own; ++k) {
      const unsigned char len = work[keyBytes + static_cast<size_t>(k) * recordSize];
      const unsigned char before = k == 0 ? 0 : work[keyBytes + static_cast<size_t>(k - 1) * recordSize];
      // Equal lengths are allowed, so one prefix may carry several records with different info
      // bytes.
      if (len == 0 || len > n || len < before) {
        std::free(work);
        return fail(-204);
      }
    }
    db_entry& e = db->entries[i];
    e.key = static_cast<unsigned char*>(std::malloc(keyBytes + recordBytes));
    if (e.key == nullptr) {
      std::free(work);
      db->count = static_cast<int32_t>(i);
      return fail(-501);
    }
    std::memcpy(e.key, work, keyBytes + recordBytes);
    e.block_offset = blockOffset;
    e.own = own;
    e.total = total;
    e.link_entry = e.link_record = -1;
    // Raised entry by entry, so a later failure frees exactly the keys stored so far.
    db->count = static_cast<int32_t>(i + 1);
    // Keys must ascend.
    if (i > 0 && std::strcmp(reinterpret_cast<const char*>(db->entries[i - 1].key),
                             reinterpret_cast<const char*>(e.key)) >= 0) {
      std::free(work);
      return fail(-204);
    }
  }
  std::free(work);
  f_close(f);
  f = nullptr;
  for (int32_t i = 1; i < db->count; ++i) {
    db_entry& e = db->entries[i];
    // When own equals total the entry has all its records itself and needs no link.
    if (e.own == e.total) continue;
    // Takes the nearest earlier entry with a record that is also a prefix of this key. For key
    // "abcd" and an earlier "abx" with records of length 1, 2 and 3, the common prefix is 2, so
    // the link names the record of length 2.
    for (int32_t j = i - 1; j >= 0 && e.link_entry == -1; --j) {
      const db_entry& other = db->entries[j];
      const int32_t c = db_prefix_len(e.key, other.key);
      const unsigned char* recs = own_records(other);
      for (int32_t k = other.own - 1; k >= 0; --k)
        if (recs[static_cast<size_t>(k) * recordSize] <= c) {
          e.link_entry = j;
          e.link_record = k;
          break;
        }
    }
  }
  // Falls back to one slot per entry, and never to zero slots, since db_search takes the entry
  // number modulo this value.
  if (db->slots <= 0 || db->slots > db->count) db->slots = db->count > 0 ? db->count : 1;
  db->cache = static_cast<db_slot*>(std::calloc(static_cast<size_t>(db->slots), sizeof(db_slot)));
  if (db->cache == nullptr) {
    db_finish(db);
    return -501;
  }
  for (int32_t s = 0; s < db->slots; ++s) db->cache[s].entry = -1;
  // This descriptor serves only the preload below; db_search needs its own from db_set_file.
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd == -1) {
    db_finish(db);
    return -202;
  }
  if (lseek(fd, static_cast<off_t>(db->blocks_offset), SEEK_SET) == -1) {
    close(fd);
    db_finish(db);
    return -206;
  }
  for (int32_t s = 0; s < db->slots; ++s) {
    db->cache[s].block = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(db->block_size), 1));
    if (db->cache[s].block == nullptr) {
      close(fd);
      db_finish(db);
      return -501;
    }
    if (preload != 0) {
      // Blocks are read in sequence from blocks_offset. A short read is no error here: the slot
      // just stays unmarked and is filled on demand.
      const long got = read_full(fd, db->cache[s].block, static_cast<size_t>(db->block_size));
      if (got < 0) {
        close(fd);
        db_finish(db);
        return -204;
      }
      // Slot s holds block s, which serves entry s only when the entry names it.
      if (got == db->block_size && s < db->count &&
          db->entries[s].block_offset == static_cast<uint32_t>(s) * static_cast<uint32_t>(db->block_size))
        db->cache[s].entry = s;
    }
  }
  close(fd);
  *out = db;
  return 0;
}

// The database borrows the descriptor and db_finish doesn't close it. Until one is set, a search
// that misses the cache returns -206.
void db_set_file(db_base* db, int32_t fd) { db->fd = fd; }
int32_t db_get_embmax(const db_base* db) { return db->embmax; }
int32_t db_get_infosize(const db_base* db) { return db->infosize; }

// Also handles a partly built database: a missing cache, slots without blocks and a short entry
// list are all accepted.
void db_finish(db_base* db) {
  if (db == nullptr) return;
  if (db->cache != nullptr)
    for (int32_t s = 0; s < db->slots; ++s) std::free(db->cache[s].block);
  std::free(db->cache);
  free_entries(db);
  std::free(db);
}

// Writes the stored prefixes of word to result as records of a length byte plus infosize info
// bytes, and returns their number or a negative code. result needs room for embmax such records.
int32_t db_search(db_base* db, const unsigned char* word, unsigned char* result) {
  int32_t low = 0, high = db->count - 1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const int cmp = std::strcmp(reinterpret_cast<const char*>(word),
                                reinterpret_cast<const char*>(db->entries[middle].key));
    if (cmp < 0) {
      high = middle - 1;
    } else if (cmp > 0) {
      low = middle + 1;
    } else {
      // An exact hit makes high the match; otherwise the loop ends with high on the last key below
      // the word, or -1 if the word sorts before every key.
      high = middle;
      break;
    }
  }
  if (high < 0) return 0;
  const int32_t chosen = high;
  const db_entry& entry = db->entries[chosen];
  const unsigned char* key = entry.key;
  // Key prefixes no longer than m are prefixes of the word as well: word "abce" with key "abcd"
  // gives 3, so a record of length 4 is dropped below.
  const int32_t m = db_prefix_len(word, key);
  const size_t recordSize = 1 + static_cast<size_t>(db->infosize);
  int32_t count = 0;
  if (entry.total > 0) {
    // Walk the own records and then the link chain, longest first, keeping
    // the records that are prefixes of the key; those that are also
    // prefixes of the word are delivered, shortest first.
    const unsigned char* walked[kMaxEmbmax];
    int32_t n = 0;
    int32_t at = chosen, record = entry.own - 1;
    int32_t c = key_length(entry);
    int hops = 0;
    while (n < entry.total && at >= 0 && hops <= db->count) {
      const db_entry& e = db->entries[at];
      const unsigned char* recs = own_records(e);
      // A linked entry is entered at link_record, since its longer records go past the prefix it
      // shares with the linking key.
      for (int32_t k = record < e.own ? record : e.own - 1; k >= 0 && n < entry.total; --k) {
        const unsigned char* rec = recs + static_cast<size_t>(k) * recordSize;
        if (rec[0] <= c) walked[n++] = rec;
      }
      const int32_t next = e.link_entry;
      if (next < 0 || next >= at) break;  // a chain always runs to earlier entries
      record = e.link_record;
      at = next;
      // Measured against the chosen key, not the previous link, because every record kept must be
      // a prefix of that key.
      c = db_prefix_len(db->entries[at].key, key);
      ++hops;
    }
    // Reversing the walk restores shortest-first order; the copies mean result doesn't point into
    // the index.
    for (int32_t k = n - 1; k >= 0; --k) {
      if (walked[k][0] > m) continue;
      std::memcpy(result + static_cast<size_t>(count) * recordSize, walked[k], recordSize);
      ++count;
    }
  }
  // Each entry has one possible slot, so entries whose numbers differ by a multiple of slots evict
  // each other.
  db_slot& slot = db->cache[chosen % db->slots];
  if (slot.entry != chosen) {
    // Cleared before the read, so a failed read can't leave overwritten bytes marked as a valid
    // block.
    slot.entry = -1;
    if (db->fd < 0) return -206;
    const uint64_t at = uint64_t{db->blocks_offset} + entry.block_offset;
    if (at > 0x7FFFFFFFFFFFll || lseek(db->fd, static_cast<off_t>(at), SEEK_SET) == -1) return -206;
    ++db->reads;
    const long got = read_full(db->fd, slot.block, static_cast<size_t>(db->block_size));
    if (got != db->block_size) return -204;
    slot.entry = chosen;
  }
  const unsigned char* block = slot.block;
  const int32_t size = db->block_size;
  int32_t p = 0;
  if (size < 2 || block[0] == 0xFF) return count;
  // The first item's shared count refers to the index key, so the word can match no more of it
  // than m.
  int32_t matched = block[1] < m ? block[1] : m;
  int32_t threshold = matched;
  // Items are front-coded: total length, bytes shared with the item before, scrambled suffix, info
  // bytes. With "abc" already matched for the word "abce", "abcd" (shared 3) fails at d and isn't
  // delivered, and "abd" (shared 2) ends the scan.
  while (p + 2 <= size && block[p] != 0xFF) {
    const int32_t length = block[p];
    const int32_t shared = block[p + 1];
    const int32_t suffix = length - shared;
    if (suffix < 0 || p + 2 + suffix + db->infosize > size) break;  // damaged block
    const unsigned char* bytes = block + p + 2;
    p += 2 + suffix + db->infosize;
    // An item that shares less than the word has matched departs from the word earlier, and in
    // sorted order so do all later ones.
    if (shared < threshold) break;
    // It repeats bytes of the previous item beyond the point where the word already differed, so
    // it can't match either.
    if (shared > matched) continue;
    matched = shared;
    int32_t k = 0;
    while (matched < length && morph_unscramble(bytes[k]) == word[matched]) {
      ++matched;
      ++k;
    }
    if (matched > threshold) threshold = matched;
    // The whole item matched, so it is a prefix of the word; an empty item is not reported.
    if (matched == length && length > 0) {
      if (count >= db->embmax) return -520;
      unsigned char* out = result + static_cast<size_t>(count) * recordSize;
      out[0] = static_cast<unsigned char>(length);
      std::memcpy(out + 1, bytes + suffix, static_cast<size_t>(db->infosize));
      ++count;
    }
  }
  return count;
}

// Reads two matrices stored back to back, each as four bound bytes followed by its packed bits. On
// failure both outputs are null; on success the caller frees them with mt_finish.
int32_t mt_init(unsigned char** first, unsigned char** second, const char* path, int64_t offset) {
  *first = *second = nullptr;
  f_file* f = f_open(path, kFileRead);
  if (f == nullptr) return -302;
  if (!seek_to(f, offset)) {
    f_close(f);
    return -306;
  }
  unsigned char** outs[2] = {first, second};
  for (unsigned char** out : outs) {
    unsigned char bounds[4];
    if (f_read(bounds, 1, 4, f) != 4) {
      f_close(f);
      mt_finish(*first, *second);
      *first = *second = nullptr;
      return -304;
    }
    const int lo1 = static_cast<int8_t>(bounds[0]), hi1 = static_cast<int8_t>(bounds[1]);
    const int lo2 = static_cast<int8_t>(bounds[2]), hi2 = static_cast<int8_t>(bounds[3]);
    // Bounds are compared as signed bytes; an empty range holds no bits.
    const size_t w = hi1 >= lo1 ? static_cast<size_t>(hi1 - lo1 + 1) : 0;
    const size_t h = hi2 >= lo2 ? static_cast<size_t>(hi2 - lo2 + 1) : 0;
    // Rounds up to whole bytes: bounds 1..3 and 1..4 give 12 bits, stored in 2 bytes.
    const size_t bytes = (w * h + 7) / 8;
    *out = static_cast<unsigned char*>(std::malloc(4 + bytes));
    if (*out == nullptr) {
      f_close(f);
      mt_finish(*first, *second);
      *first = *second = nullptr;
      return -1801;
    }
    std::memcpy(*out, bounds, 4);
    if (f_read(*out + 4, 1, bytes, f) != bytes) {
      f_close(f);
      mt_finish(*first, *second);
      *first = *second = nullptr;
      return -304;
    }
  }
  f_close(f);
  return 0;
}

// Returns 1 if the pair's bit is set, and 0 for a clear bit, a value outside the bounds or a null
// matrix.
int mt_match(const unsigned char* matrix, int a, int b) {
  if (matrix == nullptr) return 0;
  const int lo1 = static_cast<int8_t>(matrix[0]), hi1 = static_cast<int8_t>(matrix[1]);
  const int lo2 = static_cast<int8_t>(matrix[2]), hi2 = static_cast<int8_t>(matrix[3]);
  // Narrowed like the stored bounds, so a code passed as 200 compares as -56.
  a = static_cast<int8_t>(a);
  b = static_cast<int8_t>(b);
  if (a < lo1 || a > hi1 || b < lo2 || b > hi2) return 0;
  // The first value varies fastest and bits count from the low end. With bounds 1..3 and 1..4, the
  // pair (2, 3) gives 2 * 3 + 1 = 7, the top bit of the first data byte.
  const int bit = (b - lo2) * (hi1 - lo1 + 1) + (a - lo1);
  return (matrix[4 + bit / 8] >> (bit % 8)) & 1;
}

void mt_finish(unsigned char* first, unsigned char* second) {
  std::free(first);
  std::free(second);
}

}  // namespace lingu::hungarian
