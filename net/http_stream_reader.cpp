#include "net/http_stream_reader.h"

namespace cadenzo::net {

bool HttpStreamReader::setUrl(const std::string& url) {
  if (url.compare(0, 7, "http://") != 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url;
  return true;
}

std::string HttpStreamReader::url() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

bool HttpStreamReader::setBufferBlocks(int32_t blocks) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (poolBlocks_ != 0 || blocks < 2) return false;
  bufferBlocks_ = blocks;
  if (prebufferBlocks_ > blocks) prebufferBlocks_ = blocks;
  return true;
}

int32_t HttpStreamReader::bufferBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bufferBlocks_;
}

bool HttpStreamReader::setPrebufferBlocks(int32_t blocks) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (blocks < 2 || blocks > bufferBlocks_) return false;
  prebufferBlocks_ = blocks;
  return true;
}

int32_t HttpStreamReader::prebufferBlocks() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return prebufferBlocks_;
}

void HttpStreamReader::setProxy(bool useProxy, const std::string& proxy) {
  std::lock_guard<std::mutex> lock(mutex_);
  useProxy_ = useProxy;
  proxy_ = proxy;
}

void HttpStreamReader::getProxy(bool& useProxy, std::string& proxy) const {
  std::lock_guard<std::mutex> lock(mutex_);
  useProxy = useProxy_;
  proxy = proxy_;
}

void HttpStreamReader::setUserAgent(const std::string& userAgent) {
  std::lock_guard<std::mutex> lock(mutex_);
  userAgent_ = userAgent;
}

std::string HttpStreamReader::userAgent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return userAgent_;
}

bool HttpStreamReader::open() { return false; }

void HttpStreamReader::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  poolBlocks_ = 0;
}

void HttpStreamReader::close() {
  stop();
  std::lock_guard<std::mutex> lock(mutex_);
  url_.clear();
  stationName_.clear();
  stationGenre_.clear();
  stationUrl_.clear();
  title_.clear();
}

void HttpStreamReader::requestStop() {}

uint32_t HttpStreamReader::filledBlockCount() const { return 0; }

void HttpStreamReader::bufferStatus(uint32_t& capacityBytes, uint32_t& filledBytes) const {
  capacityBytes = 0;  // no connection, so no pool
  filledBytes = 0;
}

bool HttpStreamReader::stationInfo(std::string& name, std::string& genre, std::string& url) const {
  std::lock_guard<std::mutex> lock(mutex_);
  name = stationName_;
  genre = stationGenre_;
  url = stationUrl_;
  return !name.empty() || !genre.empty() || !url.empty();
}

bool HttpStreamReader::currentTitle(std::string& title) const {
  std::lock_guard<std::mutex> lock(mutex_);
  title = title_;
  return !title.empty();
}

}  // namespace cadenzo::net
