/*
 * Plays scripted byte sequences to loopback clients. An accept thread gives each connection its
 * script and a handler thread, which reads the request head, runs the steps in order and closes
 * the socket. Scripts, recorded requests, the connection count and the handler list are shared
 * under one mutex, while an atomic stop flag is polled in every wait so that destruction can join
 * all threads. Two smaller helpers hold sockets that leave a connect hanging or get it refused.
 */
#include "tests/support/scripted_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cadenzo::test {
namespace {

// The longest a poll or sleep runs before stopping_ is looked at again, which bounds how long the
// destructor waits for an idle thread.
constexpr int kStepMs = 50;
// Ends the read of a request head that never reaches its blank line. It is checked between reads,
// so the stored text can pass it by less than one chunk.
constexpr size_t kMaxRequestBytes = 64 * 1024;

// A listening socket on the loopback address of the family, port 0.
int listenLoopback(bool ipv6, int backlog, uint16_t& port) {
  const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Zeroed storage large enough for either family. The port left at 0 makes bind choose a free
  // one, which getsockname then reports.
  sockaddr_storage address{};
  socklen_t length;
  if (ipv6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    length = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&address);
    in4->sin_family = AF_INET;
    in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    length = sizeof *in4;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, backlog) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                    : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return fd;
}

}  // namespace

ServerScript& ServerScript::skipRequest() {
  readsRequest_ = false;
  return *this;
}

// The empty piece list is what makes serve() pass all the bytes to a single sendAll().
ServerScript& ServerScript::send(std::string bytes) {
  steps_.push_back({Step::Kind::kSend, std::move(bytes), {}, 0, 0});
  return *this;
}

ServerScript& ServerScript::sendInPieces(std::string bytes, std::vector<size_t> sizes, uint32_t pauseMs) {
  steps_.push_back({Step::Kind::kSend, std::move(bytes), std::move(sizes), pauseMs, 0});
  return *this;
}

ServerScript& ServerScript::pause(uint32_t ms) {
  steps_.push_back({Step::Kind::kPause, {}, {}, ms, 0});
  return *this;
}

ServerScript& ServerScript::stall() {
  steps_.push_back({Step::Kind::kStall, {}, {}, 0, 0});
  return *this;
}

ServerScript& ServerScript::repeat(std::string bytes, size_t maxBytes) {
  steps_.push_back({Step::Kind::kRepeat, std::move(bytes), {}, 0, maxBytes});
  return *this;
}

ScriptedHttpServer::ScriptedHttpServer(Family family) : family_(family) {
  listenFd_ = listenLoopback(family == Family::kIPv6, 64, port_);
  if (listenFd_ >= 0) acceptThread_ = std::thread([this] { acceptLoop(); });
}

// The accept thread is joined first, so no handler can be added once the list is taken. The
// handlers are joined without the mutex because serve() locks it to record its request; joining
// under the lock could deadlock. The listening socket is closed last, when nothing polls it any
// more.
ScriptedHttpServer::~ScriptedHttpServer() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handlers.swap(handlers_);
  }
  for (std::thread& handler : handlers) handler.join();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void ScriptedHttpServer::setScript(ServerScript script) { setScripts({std::move(script)}); }

// Affects later connections only: a running handler works on its own copy of its script.
void ScriptedHttpServer::setScripts(std::vector<ServerScript> scripts) {
  std::lock_guard<std::mutex> lock(mutex_);
  scripts_ = std::move(scripts);
}

// IPv6 needs the brackets in a URL to keep the address's colons apart from the one before the
// port.
std::string ScriptedHttpServer::host() const { return family_ == Family::kIPv6 ? "[::1]" : "127.0.0.1"; }

std::string ScriptedHttpServer::url(std::string_view path) const {
  return "http://" + host() + ":" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> ScriptedHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t ScriptedHttpServer::connectionCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connections_;
}

// Returns at once when the count has already been reached, and false when the limit passes first.
bool ScriptedHttpServer::waitForConnections(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, limit, [&] { return connections_ >= n; });
}

// "ICY 200 OK" with icy-metaint 8192 gives "ICY 200 OK\r\nicy-metaint: 8192\r\n\r\n". The status
// line is used as given, so non-HTTP ones work too.
std::string ScriptedHttpServer::head(std::string_view statusLine, const Headers& headers) {
  std::string text(statusLine);
  text += "\r\n";
  for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
  text += "\r\n";
  return text;
}

void ScriptedHttpServer::acceptLoop() {
  while (!stopping_) {
    pollfd entry{listenFd_, POLLIN, 0};
    if (::poll(&entry, 1, kStepMs) <= 0) continue;
    // Non-blocking, so that send and recv return EAGAIN and the waiting happens in waitFd(), which
    // notices stopping_.
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::lock_guard<std::mutex> lock(mutex_);
    ServerScript script;
    // The count before its increment is this connection's index. With two scripts, connections 0,
    // 1 and 2 play scripts 0, 1 and 1. With none set, the default script reads the request and
    // closes.
    if (!scripts_.empty()) script = scripts_[std::min(connections_, scripts_.size() - 1)];
    ++connections_;
    handlers_.emplace_back([this, fd, script = std::move(script)] { serve(fd, script); });
    changed_.notify_all();
  }
}

// True when poll reports anything, including a hang-up or error, which the caller's next send or
// recv then sees. False means the server is stopping or poll failed.
bool ScriptedHttpServer::waitFd(int fd, short events) {
  while (!stopping_) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, kStepMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

void ScriptedHttpServer::sleepUnlessStopping(uint32_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(kStepMs), until - std::chrono::steady_clock::now()));
  }
}

// A partial write moves `sent` on and the loop sends the rest; a full socket buffer is waited out.
bool ScriptedHttpServer::sendAll(int fd, std::string_view bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!waitFd(fd, POLLOUT)) return false;
    } else {
      return false;  // the client went away
    }
  }
  return true;
}

void ScriptedHttpServer::serve(int fd, ServerScript script) {
  if (script.readsRequest()) {
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
      if (!waitFd(fd, POLLIN)) break;
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        request.append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        break;
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded even when the client closed early, so a connection that sent nothing adds an empty
    // string.
    requests_.push_back(std::move(request));
    changed_.notify_all();
  }
  bool alive = true;
  for (const ServerScript::Step& step : script.steps()) {
    if (!alive || stopping_) break;
    switch (step.kind) {
      case ServerScript::Step::Kind::kSend:
        if (step.pieces.empty()) {
          alive = sendAll(fd, step.bytes);
          break;
        }
        // Ten bytes with sizes {1, 7, 300} go out as 1, 7 and 2: substr cuts the last piece to
        // what is left. No pause follows the final piece.
        for (size_t at = 0, i = 0; alive && at < step.bytes.size(); ++i) {
          const size_t size = std::max<size_t>(1, step.pieces[i % step.pieces.size()]);
          alive = sendAll(fd, std::string_view(step.bytes).substr(at, size));
          at += size;
          if (at < step.bytes.size() && step.ms > 0) sleepUnlessStopping(step.ms);
        }
        break;
      case ServerScript::Step::Kind::kPause: sleepUnlessStopping(step.ms); break;
      case ServerScript::Step::Kind::kStall:
        // Anything the client sends is read and dropped; its close ends the stall.
        while (alive && waitFd(fd, POLLIN)) {
          char sink[1024];
          const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) alive = false;
        }
        alive = false;
        break;
      case ServerScript::Step::Kind::kRepeat:
        // The limit is tested between whole copies: 1000 bytes with a limit of 2500 are sent three
        // times.
        for (size_t sent = 0; alive && !stopping_ && sent < step.maxBytes; sent += step.bytes.size()) {
          alive = sendAll(fd, step.bytes);
        }
        break;
    }
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

BlackHoleListener::BlackHoleListener() {
  // Backlog 0: the accept queue holds one connection; SYNs beyond it are dropped.
  listenFd_ = listenLoopback(false, 0, port_);
  if (listenFd_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port_);
  // Each connect that completes takes a place in the accept queue, and since nothing accepts, it
  // keeps it. The loop ends at the first connect still pending after 100 ms, or after eight tries
  // with ready_ left false.
  for (int i = 0; i < 8 && !ready_; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Stored before connecting, so the destructor closes the socket whatever the outcome, and the
    // queue stays full until then.
    fillers_.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) continue;
    if (errno != EINPROGRESS) return;
    pollfd entry{fd, POLLOUT, 0};
    ready_ = ::poll(&entry, 1, 100) == 0;  // still connecting: the queue is full
  }
}

BlackHoleListener::~BlackHoleListener() {
  for (int fd : fillers_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

std::string BlackHoleListener::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

ClosedPort::ClosedPort() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Bound without a listen call, so the kernel refuses connects while the descriptor keeps the
  // port reserved. If a step fails, port_ stays 0.
  if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

ClosedPort::~ClosedPort() {
  if (fd_ >= 0) ::close(fd_);
}

std::string ClosedPort::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace cadenzo::test
