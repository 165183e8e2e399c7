// Reading and writing the file of a user dictionary (format in
// dictionary_file.h).
#include "component/dic_entry.h"
#include "component/dictionary.h"
#include "component/dictionary_file.h"
#include "component/lingu_mutex.h"
#include "host/framework/medium.h"
#include "host/tools/url.h"

namespace {

String pathOfLocation(const String& location) {
  HqUrlObject url;
  url.SetURL(location, true);
  return url.PathToFileName();
}

uint8_t kindOf(DictionaryType type) {
  switch (type) {
    case DictionaryType_NEGATIVE: return dicfile::kKindNegative;
    case DictionaryType_MIXED: return dicfile::kKindMixed;
    default: return dicfile::kKindPositive;
  }
}

DictionaryType typeOf(uint8_t kind) {
  switch (kind) {
    case dicfile::kKindNegative: return DictionaryType_NEGATIVE;
    case dicfile::kKindMixed: return DictionaryType_MIXED;
    default: return DictionaryType_POSITIVE;
  }
}

}  // namespace

uint32_t DictionaryVek::loadEntries(const String& location) {
  HqGuard guard(GetLinguMutex());
  // Tried once, whatever the outcome.
  notYetRead_ = false;
  if (location.empty()) return 0;
  WmqMedium medium(location, WmqMedium::kRead);
  medium.SetTransferPriority(0);
  ZqStream* in = medium.GetInStream();
  if (in == nullptr) {
    // A file that is there but cannot be read must not be stored over.
    if (HqDirEntry(pathOfLocation(location)).Exists()) {
      damagedLocation_ = location;
      readOnly_ = true;
    }
    return dicfile::kNoStream;
  }
  std::string bytes;
  bool tooLong = false;
  const uint32_t streamError = dicfile::ReadAll(*in, bytes, tooLong);
  const dicfile::Content content = dicfile::Parse(bytes);

  bool mixed = type_ == DictionaryType_MIXED;
  bool negative = type_ == DictionaryType_NEGATIVE;
  if (content.hasHeader) {
    language_ = content.header.language;
    type_ = typeOf(content.header.kind);
    mixed = type_ == DictionaryType_MIXED;
    negative = type_ == DictionaryType_NEGATIVE;
  }
  bool dropped = false;
  for (const std::string& text : content.records) {
    if (entries_.size() >= static_cast<size_t>(kMaxDictionaryEntries)) {
      dropped = true;  // beyond the 2000 entries a dictionary holds
      break;
    }
    // In a mixed file a negative entry is the one written with "==".
    const bool entryNegative = mixed ? text.find("==") != std::string::npos : negative;
    addEntry_Impl(XDictionaryEntryRef(new DicEntry(text, entryNegative, language_)), true);
  }
  modified_ = false;
  const uint32_t answer = streamError != 0 ? streamError : content.status;
  if (answer != 0 || content.cut || tooLong || dropped) {
    // Only part of the file is in memory: keep the file as it is.
    damagedLocation_ = location;
    readOnly_ = true;
  }
  return answer;
}

uint32_t DictionaryVek::saveEntries(const String& location) {
  HqGuard guard(GetLinguMutex());
  if (location.empty()) return 0;
  const String path = pathOfLocation(location);
  if (path.empty()) return dicfile::kNoStream;
  // The data go to a new file in the target's directory, which replaces
  // the target only once all of it is on the disk.
  WmqMedium medium(HqDirEntry(path), WmqMedium::kWrite);
  ZqStream* out = medium.GetOutStream();
  if (out == nullptr) return dicfile::kNoStream;
  const uint8_t kind = kindOf(type_);
  const std::string header = dicfile::HeaderBytes(language_, kind);
  out->Write(header.data(), header.size());
  if (out->GetError() != 0) return out->GetError();
  for (const XDictionaryEntryRef& entry : entries_) {
    String text = HqStringToString(entry->getDictionaryWord());
    if (entry->isNegative()) text += "==" + HqStringToString(entry->getReplacementText());
    if (text.size() > dicfile::kMaxRecordText) continue;
    const uint16_t length = static_cast<uint16_t>(text.size());
    *out << length;
    out->Write(text.data(), text.size());
    if (out->GetError() != 0) return out->GetError();
  }
  if (!medium.Close() || !medium.Commit()) return ZqStream::kWriteError;
  return 0;
}
