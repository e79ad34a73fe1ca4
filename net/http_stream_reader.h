// The network stream reader's settings and address. The engine owns one for
// the life of the program. Every setter is thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace cadenzo::net {

class HttpStreamReader {
 public:
  static constexpr uint32_t kBlockBytes = 2048;

  // Records the address only; true when it begins with exactly "http://".
  bool setUrl(const std::string& url);
  std::string url() const;

  // Refused while the pool holds blocks or for fewer than 2; lowers the
  // prebuffer to the new size when it is larger.
  bool setBufferBlocks(int32_t blocks);
  int32_t bufferBlocks() const;
  // Refused for fewer than 2 or more than the pool.
  bool setPrebufferBlocks(int32_t blocks);
  int32_t prebufferBlocks() const;
  void setProxy(bool useProxy, const std::string& proxy);
  void getProxy(bool& useProxy, std::string& proxy) const;
  void setUserAgent(const std::string& userAgent);
  std::string userAgent() const;

  // Connects and reads the response head. The connection side is not part of
  // this build yet, so every attempt fails and a stream run ends with the
  // error flag.
  bool open();
  // Ends a connection; keeps the address and station texts.
  void stop();
  // stop(), then forgets the address and station texts.
  void close();
  void requestStop();

  uint32_t filledBlockCount() const;
  void bufferStatus(uint32_t& capacityBytes, uint32_t& filledBytes) const;
  bool stationInfo(std::string& name, std::string& genre, std::string& url) const;
  bool currentTitle(std::string& title) const;

 private:
  mutable std::mutex mutex_;
  std::string url_;                      // guarded by mutex_
  int32_t bufferBlocks_ = 32;            // guarded by mutex_
  int32_t prebufferBlocks_ = 16;         // guarded by mutex_
  uint32_t poolBlocks_ = 0;              // guarded by mutex_; blocks that exist
  bool useProxy_ = false;                // guarded by mutex_
  std::string proxy_;                    // guarded by mutex_
  std::string userAgent_ = "Unknown";    // guarded by mutex_
  std::string stationName_, stationGenre_, stationUrl_, title_;  // guarded by mutex_
};

}  // namespace cadenzo::net
