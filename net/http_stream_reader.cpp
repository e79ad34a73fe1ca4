/*
 * Runs one HTTP stream from address to blocks of audio. open() copies the settings into a Plan,
 * allocates the pool, starts the network thread and waits until that thread has decided the
 * attempt. The thread follows redirects, judges the response head, then receives into free blocks
 * and filters metadata out in place, while read() drains the filled ones. Stopping sets a flag,
 * wakes the waits, joins the thread and only then frees the pool, since the thread writes into
 * blocks without a lock.
 */
#include "net/http_stream_reader.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "net/response_head.h"
#include "net/stream_url.h"
#include "net/tcp_connection.h"
#include "platform/text.h"

namespace cadenzo::net {
namespace {

// A station text as the engine shows it: ANSI bytes up to the first NUL, in
// UTF-8, on one line.
std::string stationText(std::string_view value) {
  const size_t nul = value.find('\0');
  if (nul != std::string_view::npos) value = value.substr(0, nul);
  return platform::controlsToSpaces(platform::ansiToUtf8(value));
}

// The value of the first of two header names present, and whether either was.
bool findStationHeader(std::string_view head, std::string_view icyName, std::string_view iceName, std::string& value) {
  // The icy name wins when both headers are present. A header whose text is empty still counts as
  // found.
  std::optional<std::string> found = headerValue(head, icyName);
  if (!found) found = headerValue(head, iceName);
  if (!found) return false;
  value = stationText(*found);
  return true;
}

// "5 seconds", "1 second", "0.4 seconds".
std::string secondsText(uint32_t ms) {
  if (ms == 1000) return "1 second";
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " seconds";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f seconds", ms / 1000.0);
  return text;
}

// "HTTP 404 Not Found" for a status line whose number parses.
std::string statusText(std::string_view head) {
  std::string text = "HTTP " + std::to_string(parseStatus(head).value_or(0));
  const std::string reason = platform::ansiToUtf8(statusReason(head));
  if (!reason.empty()) text += " " + reason;
  return text;
}

// When a TcpConnection call failed, in the words the user sees.
enum class Stage { kConnecting, kAwaitingAnswer, kStreaming };

engine::ErrorReason connectionFailure(TcpConnection::Result result, const TcpConnection& connection, Stage stage,
                                      uint32_t waitedMs) {
  switch (result) {
    case TcpConnection::Result::kTimedOut:
      if (stage == Stage::kStreaming) return {MAP_ERROR_NO_DATA, "no data for " + secondsText(waitedMs)};
      if (stage == Stage::kAwaitingAnswer)
        return {MAP_ERROR_CONNECTION_TIMED_OUT, "no answer within " + secondsText(waitedMs)};
      return {MAP_ERROR_CONNECTION_TIMED_OUT, "connection timed out"};
    // While streaming, stream() takes a close as the normal end and does not ask here, so the text
    // can speak of an answer.
    case TcpConnection::Result::kClosed: return {MAP_ERROR_CONNECTION_FAILED, "connection closed before an answer"};
    case TcpConnection::Result::kError:
      if (connection.lastError() == ECONNREFUSED) return {MAP_ERROR_CONNECTION_REFUSED, "connection refused"};
      // The system's own connection timeout gets the same reason as the limit kept by timeouts_.
      if (connection.lastError() == ETIMEDOUT) return {MAP_ERROR_CONNECTION_TIMED_OUT, "connection timed out"};
      return {MAP_ERROR_CONNECTION_FAILED, (stage == Stage::kConnecting ? "cannot connect: " : "connection lost: ") +
                                               std::system_category().message(connection.lastError())};
    case TcpConnection::Result::kNameNotFound:  // the caller names the host
    case TcpConnection::Result::kOk:
    case TcpConnection::Result::kStopped: break;
  }
  // A stop ends up here with an empty reason, so passing it to fail() leaves no error for the user
  // to see.
  return {};
}

}  // namespace

HttpStreamReader::HttpStreamReader(Timeouts timeouts) : timeouts_(timeouts) {
  // The filter keeps this object's address, which stays right because the class can be neither
  // copied nor assigned.
  filter_.setHandler(&HttpStreamReader::onMetadataBlock, this);
  // Without it every wait still ends within its 200 ms step.
  wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

HttpStreamReader::~HttpStreamReader() {
  // close() joins the network thread first; its TcpConnection still uses wakeFd_ until then.
  close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool HttpStreamReader::setUrl(const std::string& url) {
  // An address shorter than seven characters compares unequal and is refused as well.
  if (url.compare(0, 7, "http://") != 0 || hasControlByte(url)) return false;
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
  // A pool that holds blocks was sized from bufferBlocks_, so the number stays fixed until a stop
  // releases it.
  if (pool_.blockCount() != 0 || blocks < 2 || blocks > kMaxBufferBlocks) return false;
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

void HttpStreamReader::setNotifyTarget(const NotifyTarget* target) {
  // reportTitle() holds this lock while it posts, so the change waits for a running post to
  // finish.
  std::lock_guard<std::mutex> lock(notifyLock_);
  notify_ = target != nullptr ? *target : NotifyTarget{nullptr, nullptr};
}

bool HttpStreamReader::open() {
  std::lock_guard<std::mutex> api(apiLock_);
  // Joins the previous network thread, even one that ended by itself, so that nothing else touches
  // the pool, the flags or the filter below.
  stopLocked();
  Plan plan;
  bool allocated = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    plan.url = url_;
    plan.useProxy = useProxy_;
    plan.proxy = proxy_;
    plan.userAgent = userAgent_;
    // Under mutex_, so setBufferBlocks sees the pool the moment it exists.
    allocated = pool_.allocate(static_cast<uint32_t>(bufferBlocks_));
  }
  if (!allocated) {
    fail({MAP_ERROR_CONNECTION_FAILED, "no memory for the stream buffer"});
    return false;
  }
  // An empty reason clears the failure of the previous attempt.
  fail({});
  hasIcyHeaders_ = false;
  // The flags and the event are reset before the thread starts; doing it later could wipe out what
  // the thread has already reported.
  clearStopRequest();
  endOfStream_ = false;
  connected_ = false;
  connectedEvent_.reset();
  try {
    // The thread owns its copy of the settings, so setters called from now on take effect at the
    // next open().
    thread_ = std::thread([this, plan = std::move(plan)]() mutable { networkThread(std::move(plan)); });
  } catch (const std::system_error&) {
    pool_.release();
    fail({MAP_ERROR_CONNECTION_FAILED, "cannot start the network thread"});
    return false;
  }
  // Has no time limit of its own: networkThread() must set the event on every way out of the
  // attempt, or open() would hang here.
  connectedEvent_.wait();
  if (connected_) return true;
  // The thread returns right after it reports a failure, so this join is short. After a success it
  // stays joinable for stopLocked().
  thread_.join();
  pool_.release();
  return false;
}

void HttpStreamReader::stop() {
  // Before apiLock_, so a stop from another thread ends an open() that waits.
  requestStop();
  std::lock_guard<std::mutex> api(apiLock_);
  stopLocked();
}

// The caller holds apiLock_. A thread that has already finished is still joinable and must be
// joined before thread_ can be assigned again.
void HttpStreamReader::stopLocked() {
  if (thread_.joinable()) {
    requestStop();
    thread_.join();
  }
  // Only after the join, because the thread may hold a block taken from the pool.
  pool_.release();
  {
    std::lock_guard<std::mutex> lock(textLock_);
    title_.clear();
    hasTitle_ = false;
  }
  hasIcyHeaders_ = false;
  // The request has done its work once the thread is joined; left pending, it would end the next
  // attempt at once.
  clearStopRequest();
  endOfStream_ = false;
  socketOpen_ = false;
}

void HttpStreamReader::clearStopRequest() {
  stopRequested_ = false;
  uint64_t pending;
  // The descriptor is non-blocking, so with no request pending the read fails at once instead of
  // waiting.
  if (wakeFd_ >= 0) (void)!::read(wakeFd_, &pending, sizeof pending);  // takes the whole count
}

void HttpStreamReader::close() {
  stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    url_.clear();
  }
  std::lock_guard<std::mutex> lock(textLock_);
  stationName_.clear();
  stationGenre_.clear();
  stationUrl_.clear();
  title_.clear();
  hasTitle_ = false;
}

// Takes neither apiLock_ nor mutex_, so it gets through while open() holds apiLock_. The flag is
// set before the wakeups, so a woken thread already sees it.
void HttpStreamReader::requestStop() {
  stopRequested_ = true;
  if (wakeFd_ >= 0) {
    const uint64_t one = 1;
    (void)!::write(wakeFd_, &one, sizeof one);
  }
  pool_.wakeAll();
}

bool HttpStreamReader::read(uint8_t* buffer, uint32_t length, uint32_t& count) {
  count = 0;
  while (count < length) {
    // A timeout is no failure: it only gives the loop a chance to notice that the stream has
    // ended.
    if (!pool_.dataEvent.waitFor(100)) {
      // The thread hands over its last block before it marks the socket
      // closed, so a block may still have arrived just before this check.
      if (!socketOpen_ && pool_.filledCount() == 0) return false;
      continue;
    }
    uint32_t copied = 0;
    // The event was set but the list is empty, which is how wakeAll() and release() look from
    // here. count keeps what was copied before.
    if (!pool_.copyOut(buffer + count, length - count, copied)) return false;  // woken by a stop
    count += copied;
  }
  return true;
}

uint32_t HttpStreamReader::filledBlockCount() const { return pool_.filledCount(); }

void HttpStreamReader::bufferStatus(uint32_t& capacityBytes, uint32_t& filledBytes) const {
  capacityBytes = 0;
  filledBytes = 0;
  if (!socketOpen_) return;
  // The largest pool, 65536 blocks of 2048 bytes, makes 134217728 and fits 32 bits.
  capacityBytes = pool_.blockCount() * kBlockBytes;
  // Counts whole blocks: one that is partly read or not quite full still adds 2048.
  filledBytes = pool_.filledCount() * kBlockBytes;
}

bool HttpStreamReader::stationInfo(std::string& name, std::string& genre, std::string& url) const {
  std::lock_guard<std::mutex> lock(textLock_);
  // An empty text leaves the caller's string as it was.
  if (!stationName_.empty()) name = stationName_;
  if (!stationGenre_.empty()) genre = stationGenre_;
  if (!stationUrl_.empty()) url = stationUrl_;
  return !stationName_.empty() || !stationGenre_.empty() || !stationUrl_.empty();
}

engine::ErrorReason HttpStreamReader::lastFailure() const {
  std::lock_guard<std::mutex> lock(textLock_);
  return failure_;
}

bool HttpStreamReader::currentTitle(std::string& title) const {
  std::lock_guard<std::mutex> lock(textLock_);
  if (!hasTitle_) return false;
  title = title_;
  return true;
}

// --- network thread ---

void HttpStreamReader::networkThread(Plan plan) {
  TcpConnection connection(stopRequested_, wakeFd_);
  std::string address = plan.url;
  std::string leftover;
  // With a limit of 10, up to eleven requests are made: the first address and ten redirects. A
  // redirect in answer to the eleventh fails.
  for (int redirects = 0;; ++redirects) {
    std::string redirect;
    const Attempt attempt = connectOnce(connection, address, plan, redirect, leftover);
    if (attempt == Attempt::kConnected) break;
    if (attempt == Attempt::kRedirect && redirects == kMaxRedirects && !stopRequested_) {
      fail({MAP_ERROR_TOO_MANY_REDIRECTS, "too many redirects"});
    }
    // A successful attempt has already left the loop, so reaching the limit here means failure.
    if (attempt == Attempt::kFailed || redirects == kMaxRedirects || stopRequested_) {
      connectedEvent_.set();  // decided: failed
      return;
    }
    address = std::move(redirect);
  }
  // The pool is fresh, so a free block exists; the head's leftover fits in it.
  StreamBlock* block = pool_.takeFree();
  std::memcpy(block->data.data(), leftover.data(), leftover.size());
  // Bytes that came along with the head may already contain metadata, so they pass through the
  // filter like later ones.
  const size_t removed = filter_.filter(block->data.data(), leftover.size());
  block->length = static_cast<uint32_t>(leftover.size() - removed);
  // Written before the event, because open() reads it as soon as its wait ends.
  connected_ = true;
  connectedEvent_.set();
  // The first block goes along partly filled, perhaps empty, and stream() tops it up.
  stream(connection, block);
  closeSocket(connection);
}

HttpStreamReader::Attempt HttpStreamReader::connectOnce(TcpConnection& connection, const std::string& address,
                                                        const Plan& plan, std::string& redirect,
                                                        std::string& leftover) {
  const std::optional<StreamRequest> request = planRequest(address, plan.useProxy, plan.proxy);
  // Checked before the address is judged, so that a stop is not recorded as a bad address.
  if (stopRequested_) return Attempt::kFailed;
  if (!request) {
    fail({MAP_ERROR_BAD_ADDRESS, "no server in the address"});
    return Attempt::kFailed;
  }
  const std::string host = resolverHost(request->server.host);
  const TcpConnection::Result connected = connection.connect(host, request->server.port, timeouts_.connectMs);
  if (connected != TcpConnection::Result::kOk) {
    if (connected == TcpConnection::Result::kNameNotFound) {
      fail({MAP_ERROR_NAME_NOT_FOUND, "name not found: " + host});
    } else {
      fail(connectionFailure(connected, connection, Stage::kConnecting, timeouts_.connectMs));
    }
    return Attempt::kFailed;
  }
  // From here on each way out except kConnected has to close the socket, which also clears this
  // flag.
  socketOpen_ = true;
  // Closes the socket and records why the answer did not come.
  const auto failAnswer = [&](engine::ErrorReason reason) {
    closeSocket(connection);
    fail(std::move(reason));
    return Attempt::kFailed;
  };
  const TcpConnection::Result sent = connection.sendAll(requestText(*request, plan.userAgent), timeouts_.receiveMs);
  if (sent != TcpConnection::Result::kOk) {
    // The reason is worked out before failAnswer runs, so lastError() is read while the connection
    // is still open.
    return failAnswer(connectionFailure(sent, connection, Stage::kAwaitingAnswer, timeouts_.receiveMs));
  }

  std::array<uint8_t, kHeadBytes> buffer;
  size_t received = 0;
  std::optional<int32_t> status;
  std::optional<size_t> end;
  while (!end) {
    // At most kHeadBytes - 1 bytes are ever received, and the test also keeps the size passed to
    // receive() above zero.
    if (received >= kHeadBytes - 1) {  // no "\r\n\r\n" within the room: not a head we take
      return failAnswer({MAP_ERROR_HTTP_STATUS, "answer head too long"});
    }
    size_t got = 0;
    const TcpConnection::Result result =
        connection.receive(buffer.data() + received, kHeadBytes - 1 - received, timeouts_.receiveMs, got);
    if (result != TcpConnection::Result::kOk) {
      return failAnswer(connectionFailure(result, connection, Stage::kAwaitingAnswer, timeouts_.receiveMs));
    }
    received += got;
    const std::string_view text(reinterpret_cast<const char*>(buffer.data()), received);
    // The status is judged once its line is complete, however the line was split.
    if (!status && statusLineComplete(text)) {
      status = parseStatus(text);
      if (!status) return failAnswer({MAP_ERROR_HTTP_STATUS, "not an HTTP answer"});
      // Only 200 and 302 go on; other statuses, a 301 among them, fail with their number and
      // reason as text.
      if (*status != 200 && *status != 302) return failAnswer({MAP_ERROR_HTTP_STATUS, statusText(text)});
    }
    end = headEnd(text);
  }
  const std::string_view all(reinterpret_cast<const char*>(buffer.data()), received);
  const std::string_view head = all.substr(0, *end);

  if (*status == 302) {
    const std::optional<std::string> location = headerValue(head, "Location");
    // A control byte is refused as in setUrl(), since the target becomes the next address to
    // request.
    if (!location || location->empty() || hasControlByte(*location)) {
      return failAnswer({MAP_ERROR_HTTP_STATUS, "HTTP 302 without a usable Location"});
    }
    // The next attempt connects with the same TcpConnection object, so this socket is closed
    // first.
    closeSocket(connection);
    redirect = *location;
    return Attempt::kRedirect;
  }
  // Sets the filter's interval, which has to happen before networkThread() filters the leftover.
  acceptHead(head);
  // Copied, because the views point into the local buffer.
  leftover.assign(all.substr(*end));
  return Attempt::kConnected;
}

void HttpStreamReader::acceptHead(std::string_view head) {
  std::string name, genre, url;
  const bool hasName = findStationHeader(head, "icy-name", "ice-name", name);
  const bool hasGenre = findStationHeader(head, "icy-genre", "ice-genre", genre);
  const bool hasUrl = findStationHeader(head, "icy-url", "ice-url", url);
  {
    std::lock_guard<std::mutex> lock(textLock_);
    if (!name.empty()) stationName_ = std::move(name);
    if (!genre.empty()) stationGenre_ = std::move(genre);
    if (!url.empty()) stationUrl_ = std::move(url);
  }
  // Rests on the headers being present, not on their text, so an empty icy-name still counts.
  hasIcyHeaders_ = hasName || hasGenre || hasUrl;
  filter_.reset(metaIntervalOf(head));
}

void HttpStreamReader::stream(TcpConnection& connection, StreamBlock* block) {
  while (!endOfStream_) {
    while (block == nullptr) {
      // Looked at in every round, as requestStop() sets freeEvent without adding a free block.
      if (stopRequested_) return;
      block = pool_.takeFree();
      // With every block filled, nothing is received until read() returns one, so a slow reader
      // holds the sender back.
      if (block == nullptr) pool_.freeEvent.waitFor(TcpConnection::kStepMs);
    }
    bool broken = false;
    // A block is handed over full unless the stream ends. Receiving 1000 bytes of which 17 are
    // metadata adds 983, and the loop asks for the rest.
    while (block->length < kBlockBytes) {
      size_t got = 0;
      const TcpConnection::Result result =
          connection.receive(block->data.data() + block->length, kBlockBytes - block->length, timeouts_.receiveMs, got);
      if (result == TcpConnection::Result::kClosed) {
        // Ends the outer loop too, but only after the partly filled block has been handed over
        // below.
        endOfStream_ = true;
        break;
      }
      if (result != TcpConnection::Result::kOk) {
        // A stop also comes this way; its empty reason leaves lastFailure() without an error.
        fail(connectionFailure(result, connection, Stage::kStreaming, timeouts_.receiveMs));
        broken = true;
        break;
      }
      const size_t removed = filter_.filter(block->data.data() + block->length, got);
      block->length += static_cast<uint32_t>(got - removed);
    }
    // The unfinished block is dropped without a leak, since the pool owns it and frees it on
    // release.
    if (stopRequested_) return;
    // What arrived before a stall or a break is still handed over.
    if (block->length > 0) pool_.pushFilled(block);
    block = nullptr;
    if (broken) return;
  }
}

void HttpStreamReader::closeSocket(TcpConnection& connection) {
  connection.close();
  // Comes after the last pushFilled(): read() takes a closed socket with no filled block as the
  // end of the data.
  socketOpen_ = false;
}

void HttpStreamReader::fail(engine::ErrorReason reason) {
  std::lock_guard<std::mutex> lock(textLock_);
  failure_ = std::move(reason);
}

// Called from inside filter_.filter(), hence on the network thread. The filter takes a plain
// function, so the object travels as self.
void HttpStreamReader::onMetadataBlock(void* self, std::string_view body) {
  static_cast<HttpStreamReader*>(self)->reportTitle(body);
}

void HttpStreamReader::reportTitle(std::string_view body) {
  const std::optional<std::string> raw = streamTitleOf(body);
  // A block without a title clears the current one, and nothing is posted.
  if (!raw) {
    std::lock_guard<std::mutex> lock(textLock_);
    title_.clear();
    hasTitle_ = false;
    return;
  }
  const std::string title = limitTitle(platform::controlsToSpaces(platform::ansiToUtf8(*raw)));
  {
    // Released before the post, so a receiver may call currentTitle() from inside it without a
    // deadlock.
    std::lock_guard<std::mutex> lock(textLock_);
    title_ = title;
    hasTitle_ = true;
  }
  // Needs a title of at most kTitleChars * 4 bytes, the longest UTF-8 form of kTitleChars
  // characters; the last byte of the array is for the NUL.
  std::memcpy(postedTitle_.data(), title.data(), title.size());
  postedTitle_[title.size()] = '\0';
  // Held during the post, so a receiver must not call setNotifyTarget() from inside it: the mutex
  // is not recursive.
  std::lock_guard<std::mutex> lock(notifyLock_);
  if (notify_.post != nullptr) {
    notify_.post(notify_.target, WM_MAP_TITLE, reinterpret_cast<uintptr_t>(postedTitle_.data()), 0);
  }
}

}  // namespace cadenzo::net
