// One TCP connection of the network thread: resolve, non-blocking connect,
// send and receive, every wait in 200 ms poll steps so that a stop request is
// seen promptly. Owned and used by one thread only; the fd is closed by that
// thread (close() or the destructor), never by another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace cadenzo::net {

class TcpConnection {
 public:
  // Length of one wait step, ms.
  static constexpr int kStepMs = 200;

  // kNameNotFound: the host name does not resolve; kError: see lastError().
  enum class Result { kOk, kClosed, kTimedOut, kStopped, kNameNotFound, kError };

  // stop: checked after every wait step; wakeFd (or -1): a descriptor that
  // becomes readable when a stop is requested, so a wait ends at once rather
  // than at the end of its step. Both must outlive the connection.
  TcpConnection(const std::atomic<bool>& stop, int wakeFd) : stop_(stop), wakeFd_(wakeFd) {}
  ~TcpConnection() { close(); }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  // Resolves host (a name, an IPv4 literal or an IPv6 literal without
  // brackets) and connects to its addresses in turn until one accepts, within
  // limitMs in all, the name lookup included.
  Result connect(const std::string& host, uint16_t port, uint32_t limitMs);
  // Sends all of bytes, waiting at most limitMs for room each time.
  Result sendAll(const std::string& bytes, uint32_t limitMs);
  // Receives at most n bytes into out after waiting at most limitMs for some.
  // kOk with received > 0, or kClosed when the peer ended the data.
  Result receive(uint8_t* out, size_t n, uint32_t limitMs, size_t& received);
  // Shuts down both directions and closes; safe to repeat.
  void close();
  bool isOpen() const { return fd_ >= 0; }
  // The errno behind the last kError (ECONNREFUSED, ECONNRESET, ...).
  int lastError() const { return error_; }

 private:
  Result waitFor(short events, uint32_t limitMs);
  Result connectOne(const void* address, unsigned addressLength, int family, uint32_t limitMs);
  Result failed(int error);

  const std::atomic<bool>& stop_;
  const int wakeFd_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace cadenzo::net
