// Byte streams of the host tools library. Numbers are big-endian. A
// stream keeps the first error that happened on it (0 for none) and its
// end-of-file state: a read that finds fewer bytes than it asked for sets
// both the end and the error kEndOfFile.
#pragma once

#include <cstdint>
#include <string>

#include "host/tools/string.h"

class ZqStream {
 public:
  static constexpr uint32_t kEndOfFile = 0x0101;
  static constexpr uint32_t kReadError = 0x0102;
  static constexpr uint32_t kWriteError = 0x0103;

  virtual ~ZqStream() = default;
  uint32_t GetError() const { return error_; }
  bool IsEof() const { return eof_; }
  void ResetError() { error_ = 0; }

  ZqStream& operator>>(uint16_t& value);
  ZqStream& operator>>(int16_t& value);
  ZqStream& operator>>(char& value);
  ZqStream& operator<<(uint16_t value);
  ZqStream& operator<<(int16_t value);
  ZqStream& operator<<(char value);
  // Answers the number of bytes moved.
  size_t Read(void* buffer, size_t length);
  size_t Write(const void* buffer, size_t length);
  // Writes what is buffered and answers whether all of it reached the file.
  virtual bool Flush() { return error_ == 0; }

 protected:
  virtual size_t readBytes(void* buffer, size_t length) = 0;
  virtual size_t writeBytes(const void* buffer, size_t length) = 0;
  void setError(uint32_t error) {
    if (error_ == 0) error_ = error;
  }
  void setEof() { eof_ = true; }

 private:
  uint32_t error_ = 0;
  bool eof_ = false;
};

// A stream over a file opened for reading or writing. Writes are gathered
// and go to the file in blocks and at Flush and Close.
class ZqFileStream : public ZqStream {
 public:
  bool Flush() override;
  static constexpr int kRead = 0x105;
  static constexpr int kWrite = 0x80a;
  static constexpr int kWriteNew = 0x80b;  // a file that must not exist yet (no link followed)
  ZqFileStream(const String& path, int mode);
  ~ZqFileStream() override;
  bool IsOpen() const { return fd_ >= 0; }
  // Flushes, syncs and closes; false when any of it failed.
  bool Close(bool sync);

 protected:
  size_t readBytes(void* buffer, size_t length) override;
  size_t writeBytes(const void* buffer, size_t length) override;

 private:
  bool writeOut();
  int fd_ = -1;
  std::string pending_;
};

// A stream over bytes held in memory.
class ZqMemoryStream : public ZqStream {
 public:
  explicit ZqMemoryStream(std::string bytes = std::string()) : bytes_(std::move(bytes)) {}
  const std::string& bytes() const { return bytes_; }

 protected:
  size_t readBytes(void* buffer, size_t length) override;
  size_t writeBytes(const void* buffer, size_t length) override;

 private:
  std::string bytes_;
  size_t at_ = 0;
};
