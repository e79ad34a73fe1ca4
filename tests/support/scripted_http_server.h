// A scriptable HTTP server on the loopback interface for network tests. It
// listens on 127.0.0.1 or ::1 on a free port, records each request head it
// receives, and plays a script on every connection: send these bytes, in
// these pieces, pause, stall, repeat forever, close.
//
//   ScriptedHttpServer server;
//   server.setScript(ServerScript().send(ScriptedHttpServer::head("ICY 200 OK", {{"icy-metaint", "8192"}}))
//                        .sendInPieces(body, {1, 7, 300})
//                        .stall());
//   reader.setUrl(server.url("/live"));
//
// Every connection runs on its own thread; the destructor ends them all
// (a stall or pause returns within 50 ms) and joins every thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace cadenzo::test {

class ServerScript {
 public:
  struct Step {
    enum class Kind { kSend, kPause, kStall, kRepeat };
    Kind kind;
    std::string bytes;
    std::vector<size_t> pieces;  // kSend: piece sizes, cycled; empty: one write
    uint32_t ms = 0;             // kSend: pause between pieces; kPause: length
    size_t maxBytes = 0;         // kRepeat: stop after this many bytes
  };

  // Before its first step the script reads the request head (up to "\r\n\r\n")
  // and records it; skipRequest() leaves it unread.
  ServerScript& skipRequest();
  // One write of all the bytes.
  ServerScript& send(std::string bytes);
  // Writes the bytes in pieces of these sizes (cycled; 0 counts as 1), with
  // pauseMs between pieces and TCP_NODELAY, so pieces tend to arrive as
  // separate receives (not guaranteed: the client may read several at once).
  ServerScript& sendInPieces(std::string bytes, std::vector<size_t> sizes, uint32_t pauseMs = 2);
  ServerScript& pause(uint32_t ms);
  // Keeps the connection open and silent until the client closes it or the
  // server is destroyed. Steps after it are not reached.
  ServerScript& stall();
  // Sends bytes over and over until the client goes or maxBytes are sent.
  ServerScript& repeat(std::string bytes, size_t maxBytes);
  // The connection is closed after the last step (a FIN; nothing is left unread).

  bool readsRequest() const { return readsRequest_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  bool readsRequest_ = true;
  std::vector<Step> steps_;
};

class ScriptedHttpServer {
 public:
  enum class Family { kIPv4, kIPv6 };
  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Starts listening at once; until a script is set, connections are closed
  // right after their request is read.
  explicit ScriptedHttpServer(Family family = Family::kIPv4);
  ~ScriptedHttpServer();
  ScriptedHttpServer(const ScriptedHttpServer&) = delete;
  ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

  // The script of every connection.
  void setScript(ServerScript script);
  // Connection i (counting from 0) plays scripts[min(i, size − 1)].
  void setScripts(std::vector<ServerScript> scripts);

  // False when the listening socket could not be made (e.g. no IPv6).
  bool listening() const { return listenFd_ >= 0; }
  uint16_t port() const { return port_; }
  // "127.0.0.1" or "[::1]".
  std::string host() const;
  // "http://" + host() + ":" + port() + path.
  std::string url(std::string_view path = "/") const;

  // Request heads received so far (each up to and including "\r\n\r\n", or
  // what arrived before the client closed), in order of arrival.
  std::vector<std::string> requests() const;
  size_t connectionCount() const;
  // Waits until at least n connections were accepted.
  bool waitForConnections(size_t n, std::chrono::milliseconds limit) const;

  // A response head: the status line, then "Name: value" lines, then the blank line.
  static std::string head(std::string_view statusLine, const Headers& headers = {});

 private:
  void acceptLoop();
  void serve(int fd, ServerScript script);
  bool sendAll(int fd, std::string_view bytes);
  bool waitFd(int fd, short events);
  void sleepUnlessStopping(uint32_t ms);

  Family family_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<ServerScript> scripts_;  // guarded by mutex_
  std::vector<std::string> requests_;  // guarded by mutex_
  size_t connections_ = 0;             // guarded by mutex_
  std::vector<std::thread> handlers_;  // guarded by mutex_
};

// A listening socket whose accept queue is full, so a connect to it neither
// completes nor fails: the client keeps waiting. For tests of connect limits
// and of stopping while connecting.
class BlackHoleListener {
 public:
  BlackHoleListener();
  ~BlackHoleListener();
  BlackHoleListener(const BlackHoleListener&) = delete;
  BlackHoleListener& operator=(const BlackHoleListener&) = delete;

  // True when a probe connect was seen to hang; tests should skip otherwise.
  bool ready() const { return ready_; }
  std::string url(std::string_view path = "/") const;

 private:
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::vector<int> fillers_;
  bool ready_ = false;
};

// A loopback port that is bound but never listens, so a connect to it is
// refused; the port stays taken, so no other program can answer on it.
class ClosedPort {
 public:
  ClosedPort();
  ~ClosedPort();
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;

  std::string url(std::string_view path = "/") const;

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

}  // namespace cadenzo::test
