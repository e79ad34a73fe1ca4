/*
 * Runs one non-blocking TCP socket with time limits and a stop flag. connect resolves the host and
 * tries its addresses through connectOne; after it succeeds, sendAll and receive move the data.
 * These share waitFor, which polls the socket together with the wake descriptor, and failed, which
 * records the errno for lastError. A failed attempt to connect closes its socket, whereas a failed
 * send or receive leaves it open for the caller to close.
 */
#include "net/tcp_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "net/name_lookup.h"

namespace cadenzo::net {
namespace {

using Clock = std::chrono::steady_clock;

uint32_t elapsedMs(Clock::time_point since) {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

TcpConnection::Result TcpConnection::waitFor(short events, uint32_t limitMs) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    if (stop_.load()) return Result::kStopped;
    const uint32_t spent = elapsedMs(start);
    if (spent > limitMs) return Result::kTimedOut;
    // The extra millisecond matches the "spent > limitMs" test: with limit 500 and 450 spent the
    // step is min(200, 51) = 51. It also keeps the step at 1 or more, so the loop does not spin
    // with a zero timeout.
    const int step = static_cast<int>(std::min<uint32_t>(kStepMs, limitMs - spent + 1));
    pollfd entries[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
    const int ready = ::poll(entries, wakeFd_ >= 0 ? 2 : 1, step);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return failed(errno);
    }
    // Checked before the socket, so a stop wins when both are ready. If the wake descriptor alone
    // fired and no stop is set, the loop goes round again.
    if (stop_.load()) return Result::kStopped;
    // Errors and hang-ups count as ready: the next call reports them.
    if (entries[0].revents != 0) return Result::kOk;
  }
}

TcpConnection::Result TcpConnection::failed(int error) {
  error_ = error;
  return Result::kError;
}

TcpConnection::Result TcpConnection::connectOne(const void* address, unsigned addressLength, int family,
                                                uint32_t limitMs) {
  fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return failed(errno);
  if (::connect(fd_, static_cast<const sockaddr*>(address), addressLength) == 0) return Result::kOk;
  // After EINTR the connection attempt carries on in the background, just as with EINPROGRESS, so
  // both are waited for.
  if (errno != EINPROGRESS && errno != EINTR) {
    // Saved before close(), whose system calls may overwrite errno.
    const int error = errno;
    close();
    return failed(error);
  }
  const Result waited = waitFor(POLLOUT, limitMs);
  if (waited != Result::kOk) {
    close();
    return waited;
  }
  int error = 0;
  socklen_t length = sizeof error;
  // Writable means that the attempt has ended, not that it succeeded; SO_ERROR holds the outcome.
  if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error != 0) {
    close();
    return failed(error);
  }
  return Result::kOk;
}

TcpConnection::Result TcpConnection::connect(const std::string& host, uint16_t port, uint32_t limitMs) {
  // Drops an earlier connection, so that connectOne does not overwrite an open descriptor and leak
  // it.
  close();
  const Clock::time_point start = Clock::now();
  AddressList list;
  switch (lookUpHost(host, port, stop_, limitMs, list)) {
    case LookupResult::kOk: break;
    case LookupResult::kStopped: return Result::kStopped;
    case LookupResult::kTimedOut: return Result::kTimedOut;
    case LookupResult::kError: return Result::kNameNotFound;
  }
  Result last = failed(EADDRNOTAVAIL);  // a lookup without addresses
  for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
    const uint32_t spent = elapsedMs(start);
    if (spent > limitMs) return Result::kTimedOut;
    // Each address gets what is left of the common limit, not a fresh one: after 300 ms of a 1000
    // ms limit, the next has 700 ms.
    last = connectOne(entry->ai_addr, entry->ai_addrlen, entry->ai_family, limitMs - spent);
    // Just an error moves on to the next address. A timeout has used up the remaining time, and a
    // stop applies to the whole call.
    if (last == Result::kOk || last == Result::kStopped || last == Result::kTimedOut) return last;
  }
  return last;
}

TcpConnection::Result TcpConnection::sendAll(const std::string& bytes, uint32_t limitMs) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL: a peer that has gone is an error here, not a SIGPIPE.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The full limit is granted again at each wait, so a long send may take longer than limitMs
      // in total.
      const Result waited = waitFor(POLLOUT, limitMs);
      if (waited != Result::kOk) return waited;
      continue;
    }
    return failed(n < 0 ? errno : EPIPE);
  }
  return Result::kOk;
}

TcpConnection::Result TcpConnection::receive(uint8_t* out, size_t n, uint32_t limitMs, size_t& received) {
  received = 0;
  // recv with a zero length returns 0, which would be mistaken below for the peer closing.
  if (n == 0) return failed(EINVAL);
  const Clock::time_point start = Clock::now();
  for (;;) {
    const uint32_t spent = elapsedMs(start);
    if (spent > limitMs) return Result::kTimedOut;
    const Result waited = waitFor(POLLIN, limitMs - spent);
    if (waited != Result::kOk) return waited;
    const ssize_t got = ::recv(fd_, out, n, 0);
    if (got > 0) {
      received = static_cast<size_t>(got);
      return Result::kOk;
    }
    if (got == 0) return Result::kClosed;
    // A socket reported ready may still have nothing to read; the wait resumes with the time that
    // is left.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return failed(errno);
  }
}

void TcpConnection::close() {
  if (fd_ < 0) return;
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  // Marks the connection closed, so a repeated close(), including the destructor's, does not touch
  // a descriptor number that may have been reused.
  fd_ = -1;
}

}  // namespace cadenzo::net
