/*
 * Moves bytes and big-endian 16-bit numbers between callers and a file or a memory buffer. The
 * public Read and Write keep the error and end state, and hand the transfer itself to the
 * readBytes and writeBytes of the derived stream. File writes gather in pending_ and reach the
 * descriptor when it is large enough or at Flush or Close. One of these two has to run before a
 * file stream is destroyed, since the destructor just closes the descriptor.
 */
#include "host/tools/stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

ZqStream& ZqStream::operator>>(uint16_t& value) {
  unsigned char b[2] = {0, 0};
  // The bytes 0x12 0x34 give 0x1234; after a short read value keeps what it had.
  if (Read(b, 2) == 2) value = static_cast<uint16_t>((b[0] << 8) | b[1]);
  return *this;
}

ZqStream& ZqStream::operator>>(int16_t& value) {
  uint16_t u = 0;
  size_t before = error_;
  *this >> u;
  if (error_ == before) value = static_cast<int16_t>(u);
  return *this;
}

ZqStream& ZqStream::operator>>(char& value) {
  Read(&value, 1);
  return *this;
}

ZqStream& ZqStream::operator<<(uint16_t value) {
  unsigned char b[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  Write(b, 2);
  return *this;
}

ZqStream& ZqStream::operator<<(int16_t value) { return *this << static_cast<uint16_t>(value); }

ZqStream& ZqStream::operator<<(char value) {
  Write(&value, 1);
  return *this;
}

size_t ZqStream::Read(void* buffer, size_t length) {
  if (length == 0) return 0;
  // ResetError clears the error but not the end, so a read after the end fails again with
  // kEndOfFile.
  if (error_ != 0 || eof_) {
    setError(kEndOfFile);
    return 0;
  }
  size_t got = readBytes(buffer, length);
  // If readBytes has already set an error, the short count comes from that failure and is not
  // taken for the end of the data.
  if (got < length && error_ == 0) {
    setEof();
    setError(kEndOfFile);
  }
  return got;
}

size_t ZqStream::Write(const void* buffer, size_t length) {
  if (length == 0) return 0;
  if (error_ != 0) return 0;
  size_t put = writeBytes(buffer, length);
  if (put < length) setError(kWriteError);
  return put;
}

ZqFileStream::ZqFileStream(const String& path, int mode) {
  if (mode == kRead) {
    // O_NONBLOCK: a FIFO or device opened by mistake does not wait for a
    // writer; the read then fails or ends at once.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0) {
      int flags = fcntl(fd_, F_GETFL);
      // Non-blocking mode was wanted for the open alone; later reads wait for data as usual.
      if (flags >= 0) fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
  } else if (mode == kWriteNew) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  } else {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  if (fd_ < 0) setError(mode == kRead ? kReadError : kWriteError);
}

ZqFileStream::~ZqFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool ZqFileStream::Close(bool sync) {
  if (fd_ < 0) return false;
  // Later steps run even after a failed one, so the descriptor is released in every case and ok
  // gathers the failures.
  bool ok = Flush();
  if (sync && ::fsync(fd_) != 0) ok = false;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  return ok;
}

size_t ZqFileStream::readBytes(void* buffer, size_t length) {
  size_t got = 0;
  while (got < length) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + got, length - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      setError(kReadError);
      break;
    }
    // A count of 0 is the end of the file; Read sees the short total and sets the end state.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

size_t ZqFileStream::writeBytes(const void* buffer, size_t length) {
  pending_.append(static_cast<const char*>(buffer), length);
  // Success here may mean just that the bytes were gathered; a failing disk can show up as late as
  // Flush or Close.
  if (pending_.size() >= 65536 && !writeOut()) return 0;
  return length;
}

bool ZqFileStream::writeOut() {
  size_t put = 0;
  while (put < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + put, pending_.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += static_cast<size_t>(n);
  }
  const bool ok = put == pending_.size();
  // Emptied after a failure too, so a later flush cannot write the part that got through a second
  // time.
  pending_.clear();
  if (!ok) setError(kWriteError);
  return ok;
}

bool ZqFileStream::Flush() {
  if (fd_ < 0) return false;
  if (!pending_.empty() && !writeOut()) return false;
  // An earlier failed block left pending_ empty, so the stored error is what still tells of it.
  return GetError() == 0;
}

size_t ZqMemoryStream::readBytes(void* buffer, size_t length) {
  // at_ grows by no more than what is left, so the subtraction cannot wrap below zero.
  size_t n = std::min(length, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

size_t ZqMemoryStream::writeBytes(const void* buffer, size_t length) {
  bytes_.append(static_cast<const char*>(buffer), length);
  return length;
}
