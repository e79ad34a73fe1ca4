// Reads an internet radio or any plain HTTP/1.0 stream (ICY servers
// included) on its own network thread into a pool of 2048-byte blocks, with
// the in-band metadata taken out and its song titles announced. The engine
// owns one for the life of the program.
//
// Threads: open/stop/close come from the engine's playback thread or the UI
// thread (serialised by apiLock_); read from the decode thread; the status
// queries and setters from any thread. The network thread owns the socket and
// is the only one that closes it; stop() signals and joins it first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "cadenzo/error_reason.h"
#include "cadenzo/records.h"
#include "net/block_pool.h"
#include "net/metadata_filter.h"

namespace cadenzo::net {

class TcpConnection;
struct StreamRequest;

class HttpStreamReader {
 public:
  static constexpr uint32_t kBlockBytes = StreamBlock::kBytes;
  // Redirects (302) followed for one open(); one more fails the attempt.
  static constexpr int kMaxRedirects = 10;

  // Waiting limits, ms. Tests shorten them; the defaults are the player's.
  struct Timeouts {
    uint32_t connectMs = 15000;  // resolving and connecting, all addresses together
    uint32_t receiveMs = 5000;   // each wait for response or stream bytes
  };

  HttpStreamReader() : HttpStreamReader(Timeouts{}) {}
  explicit HttpStreamReader(Timeouts timeouts);
  // close(): ends the stream and joins the network thread.
  ~HttpStreamReader();
  HttpStreamReader(const HttpStreamReader&) = delete;
  HttpStreamReader& operator=(const HttpStreamReader&) = delete;

  // Records the address only; true when it begins with exactly "http://" and
  // holds no control byte (below 0x20, or 0x7F).
  bool setUrl(const std::string& url);
  std::string url() const;

  // The largest pool, 128 MiB: a size from a damaged settings file must not
  // have the open allocate until the machine runs out of memory.
  static constexpr int32_t kMaxBufferBlocks = 65536;
  // Refused while the pool holds blocks, for fewer than 2 or more than
  // kMaxBufferBlocks; lowers the prebuffer to the new size when it is larger.
  bool setBufferBlocks(int32_t blocks);
  int32_t bufferBlocks() const;
  // Refused for fewer than 2 or more than the pool.
  bool setPrebufferBlocks(int32_t blocks);
  int32_t prebufferBlocks() const;
  // Stored unchanged; read at the next open(). proxy: "[http://]host[:port]".
  void setProxy(bool useProxy, const std::string& proxy);
  void getProxy(bool& useProxy, std::string& proxy) const;
  void setUserAgent(const std::string& userAgent);
  std::string userAgent() const;

  // Where WM_MAP_TITLE goes; null for nowhere. The target is copied. Titles are
  // posted from the network thread with wParam = const char* UTF-8 text that
  // stays valid only until the next title: the receiver must copy the text
  // inside post() (the window does). Once this returns, no post to the
  // previous target is running or will start.
  void setNotifyTarget(const NotifyTarget* target);

  // Ends any previous stream, then connects (following up to kMaxRedirects
  // redirects) and reads the response head. Blocks until the head is accepted
  // (true; the network thread goes on filling blocks) or the attempt failed.
  // requestStop() from another thread makes a running open() fail promptly.
  bool open();
  // Blocks until length bytes are copied (true) or the stream can deliver no
  // more: the network thread has ended and every filled block is read, or a
  // stop was requested. count holds the bytes copied either way.
  bool read(uint8_t* buffer, uint32_t length, uint32_t& count);
  // Ends the stream and its thread and frees the pool; keeps the address and
  // the station texts. Prompt from any thread, also while open() waits.
  void stop();
  // stop(), then forgets the address, the station texts and the title.
  void close();
  // Sets stopRequested and wakes every wait of the network thread and of
  // read(); returns at once. The stream ends within one wait step (200 ms).
  void requestStop();

  uint32_t filledBlockCount() const;
  // Pool and filled bytes; both 0 while no socket is open.
  void bufferStatus(uint32_t& capacityBytes, uint32_t& filledBytes) const;
  // The station texts (UTF-8) of the last accepted response head; false when
  // all three are empty.
  bool stationInfo(std::string& name, std::string& genre, std::string& url) const;
  // UTF-8 title of the most recent complete metadata block; false when that
  // block had no StreamTitle, or since the last stop.
  bool currentTitle(std::string& title) const;

  // Why the last open() failed, or why the stream broke off afterwards (a
  // stall, a network error); none after a normal end or a stop. Cleared by
  // the next open().
  engine::ErrorReason lastFailure() const;

  // The server ended the data normally.
  bool endOfStream() const { return endOfStream_.load(); }
  // The last accepted head carried a station name, genre or URL header.
  bool hasIcyHeaders() const { return hasIcyHeaders_.load(); }
  bool socketOpen() const { return socketOpen_.load(); }

 private:
  struct Plan {
    std::string url;
    bool useProxy = false;
    std::string proxy;
    std::string userAgent;
  };
  enum class Attempt { kConnected, kRedirect, kFailed };

  void stopLocked();
  void clearStopRequest();
  void networkThread(Plan plan);
  // One connection: connect, request, response head. On kConnected the socket
  // is open and leftover holds the bytes that followed the head.
  Attempt connectOnce(TcpConnection& connection, const std::string& address, const Plan& plan, std::string& redirect,
                      std::string& leftover);
  void acceptHead(std::string_view head);
  // Fills blocks until the data ends, stalls, breaks, or a stop is requested.
  void stream(TcpConnection& connection, StreamBlock* block);
  void closeSocket(TcpConnection& connection);
  // Network thread: records why the attempt or the stream failed.
  void fail(engine::ErrorReason reason);
  static void onMetadataBlock(void* self, std::string_view body);
  void reportTitle(std::string_view body);

  const Timeouts timeouts_;  // immutable

  mutable std::mutex mutex_;
  std::string url_;                    // guarded by mutex_
  int32_t bufferBlocks_ = 32;          // guarded by mutex_
  int32_t prebufferBlocks_ = 16;       // guarded by mutex_
  bool useProxy_ = false;              // guarded by mutex_
  std::string proxy_;                  // guarded by mutex_
  std::string userAgent_ = "Unknown";  // guarded by mutex_

  // Lock order: apiLock_, then mutex_, then the pool's dataLock; textLock_ and
  // notifyLock_ are taken alone (notifyLock_ may be held while textLock_ is not).
  std::mutex apiLock_;  // serialises open, stop and close
  std::thread thread_;  // guarded by apiLock_
  BlockPool pool_;
  platform::ManualResetEvent connectedEvent_{false};  // set once the attempt is decided
  std::atomic<bool> connected_{false};                // written by the network thread before connectedEvent_
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> endOfStream_{false};
  std::atomic<bool> hasIcyHeaders_{false};
  std::atomic<bool> socketOpen_{false};  // written by the network thread (and stop after the join)
  int wakeFd_ = -1;  // eventfd, readable while a stop request is pending; immutable after construction

  MetadataFilter filter_;  // network thread only

  mutable std::mutex textLock_;
  std::string stationName_, stationGenre_, stationUrl_;  // guarded by textLock_
  std::string title_;                                    // guarded by textLock_
  bool hasTitle_ = false;                                // guarded by textLock_
  engine::ErrorReason failure_;                          // guarded by textLock_

  std::mutex notifyLock_;
  NotifyTarget notify_{nullptr, nullptr};  // guarded by notifyLock_
  // The text handed out with WM_MAP_TITLE: fixed storage, so a pointer never
  // dangles, rewritten only by the network thread between two posts.
  std::array<char, kTitleChars * 4 + 1> postedTitle_{};  // network thread only
};

}  // namespace cadenzo::net
