/*
 * Opens a file or network stream, runs it on a playback thread, and answers queries about
 * position, tags and settings. An open closes the old source first, then records which decoder or
 * stream is active; play() needs that record and starts the thread, and stop() joins it and
 * rewinds. Commands and the thread meet in atomic flags: a command raises a stop or seek request,
 * and the thread acts on it at its next check. Commands call one another while holding
 * commandLock_, which works because that lock is re-entrant; seek() takes decodeLock_ after it, in
 * that order. Settings, errors and the notify target each have a small mutex of their own, so they
 * can be used during a run.
 */
#include "engine/player_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

#include "decoders/mpeg_file_decoder.h"
#include "decoders/vorbis_file_decoder.h"
#include "decoders/wave_decoder.h"
#include "engine/facade_text.h"
#include "platform/file_check.h"
#include "platform/thread_priority.h"

using cadenzo::engine::ErrorReason;
using cadenzo::engine::SourceFormat;
using cadenzo::platform::CriticalSectionScope;

namespace {

// There is no default label, so a compiler can warn when a new FileProblem value is not mapped
// here.
int32_t fileProblemCode(cadenzo::platform::FileProblem problem) {
  switch (problem) {
    case cadenzo::platform::FileProblem::kNoSuchFile: return MAP_ERROR_NO_SUCH_FILE;
    case cadenzo::platform::FileProblem::kNotRegularFile: return MAP_ERROR_NOT_REGULAR_FILE;
    case cadenzo::platform::FileProblem::kUnreadable: return MAP_ERROR_UNREADABLE;
    case cadenzo::platform::FileProblem::kNone: break;
  }
  return MAP_ERROR_NONE;
}

// trunc(frames / rate × 1000) in double precision.
int32_t framesToMs(double frames, int32_t rate) {
  // A closed engine, or a stream whose format is not yet detected, has rate 0; this avoids
  // dividing by it.
  if (rate <= 0) return 0;
  const double ms = std::trunc(frames / rate * 1000.0);
  // Converting a double beyond the int32_t range is undefined, so very long sources stick at
  // INT32_MAX, about 24.8 days. Ordinary case: 66150 frames at 44100 Hz give 1500 ms.
  return ms > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ms);
}

}  // namespace

namespace {
// The built-in decoders in the order a file is offered to them.
std::vector<std::unique_ptr<PlayerEngine::LocalDecoder>> builtInDecoders() {
  // Filled by push_back because a unique_ptr cannot be copied out of an initializer list.
  std::vector<std::unique_ptr<PlayerEngine::LocalDecoder>> decoders;
  decoders.push_back(std::make_unique<cadenzo::decoders::MpegFileDecoder>());
  decoders.push_back(std::make_unique<cadenzo::decoders::VorbisFileDecoder>());
  decoders.push_back(std::make_unique<cadenzo::decoders::WaveDecoder>());
  return decoders;
}
}  // namespace

PlayerEngine::PlayerEngine() : PlayerEngine(builtInDecoders()) {}

PlayerEngine::PlayerEngine(cadenzo::net::HttpStreamReader::Timeouts networkTimeouts)
    : PlayerEngine(builtInDecoders(), {}, networkTimeouts) {}

PlayerEngine::PlayerEngine(std::vector<std::unique_ptr<LocalDecoder>> decoders,
                           std::vector<std::unique_ptr<StreamPlugin>> streamPlugins,
                           cadenzo::net::HttpStreamReader::Timeouts networkTimeouts)
    : streamReader_(networkTimeouts), decoders_(std::move(decoders)), streamPlugins_(std::move(streamPlugins)) {
  // These raw pointers stay valid because streamPlugins_ owns the objects and does not change
  // after construction.
  for (auto& plugin : streamPlugins_) streamPluginList_.push_back(plugin.get());
  equalizer_.enable = 0;
  // Code 31 is the neutral preamp level: the formula in setEqualizer turns it into 256, the value
  // preampGain_ starts with.
  equalizer_.preamp = 31;
  for (int32_t& band : equalizer_.bands) band = 31;
  outputOptions_.priority = cadenzo::platform::kPriorityAboveNormal;
  outputOptions_.prebuffer = 10;
  outputOptions_.scanCompletely = 0;
  outputOptions_.suppressZeroSamples = 0;
  // These three options come from the output itself, so the first setOutputOptions call compares
  // the request with what the device really uses.
  output_.getConfig(outputOptions_.bufferLen, outputOptions_.alwaysOpenDev, outputOptions_.fade);
  for (auto& decoder : decoders_) decoder->setEqualizer(equalizer_);
  streamMpeg_.setEqualizer(equalizer_);
}

// The run must be joined before any member goes away, since destroying a joinable std::thread ends
// the process. The extra output_.close() is needed because finishRun leaves the device open when
// alwaysOpenDev is set.
PlayerEngine::~PlayerEngine() {
  close();
  output_.close();
}

void PlayerEngine::setNotifyTarget(const NotifyTarget* target) {
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    notify_ = target != nullptr ? *target : NotifyTarget{nullptr, nullptr};
  }
  // The reader posts the stream-metadata titles itself.
  streamReader_.setNotifyTarget(target);
}

// The callback runs with notifyMutex_ held, so once setNotifyTarget has returned, this function no
// longer calls the old target. In return the callback must not call setNotifyTarget or
// streamTitle, which take the same mutex, nor wait for commandLock_, which stop() holds while it
// waits for the thread.
void PlayerEngine::post(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
  std::lock_guard<std::mutex> lock(notifyMutex_);
  if (notify_.post != nullptr) notify_.post(notify_.target, message, wParam, lParam);
}

// The exchange makes test and change one step. play() announces Starting and runLocal sets it
// again; the second call finds no change and posts nothing.
void PlayerEngine::setState(int32_t state, int32_t errorFlag) {
  // Only a real change is announced.
  if (playState_.exchange(state) == state) return;
  post(WM_MAP_STATE, static_cast<uintptr_t>(state), state == PLAY_STOPPED ? errorFlag : 0);
}

SourceFormat PlayerEngine::formatSnapshot() const {
  std::lock_guard<std::mutex> lock(formatMutex_);
  return format_;
}

// Null means that nothing is open or that the source is a stream. The pointer is borrowed from
// decoders_ and must not be deleted.
PlayerEngine::LocalDecoder* PlayerEngine::openDecoder() const {
  if (openDecoderIndex_ < 0) return nullptr;
  return decoders_[static_cast<size_t>(openDecoderIndex_)].get();
}

bool PlayerEngine::openFile(const std::string& path) {
  CriticalSectionScope command(commandLock_);
  // Closing comes before any decoder is tried, so a refused path leaves no source open rather than
  // the previous one.
  close();
  atStart_ = 1;
  const OutputOptions options = outputOptions();
  for (size_t i = 0; i < decoders_.size(); ++i) {
    decoders_[i]->setOpenOptions(options);
    SourceFormat format;
    uint64_t total = 0;
    // The first decoder that accepts wins. format and total are declared inside the loop, so
    // values left by a decoder that refused never reach the next one.
    if (!decoders_[i]->open(path, format, total)) continue;
    {
      std::lock_guard<std::mutex> lock(formatMutex_);
      format_ = format;
    }
    totalSamples_ = total;
    currentPath_ = path;
    openDecoderIndex_ = static_cast<int>(i);
    // Set after the format, length and index, because play(), seek() and duration() take a kind
    // other than SOURCE_NONE to mean that those are filled in.
    sourceKind_ = decoders_[i]->kind();
    setLastError({});
    return true;
  }
  setLastError(refusalReason(path));
  return false;
}

ErrorReason PlayerEngine::refusalReason(const std::string& path) const {
  // Asked only after every decoder refused: a decoder may take a path that
  // names no regular file.
  cadenzo::platform::FileCheck check;
  const int fd = cadenzo::platform::openRegularFile(path, check);
  if (fd < 0) return {fileProblemCode(check.problem), cadenzo::platform::fileProblemText(check)};
  ::close(fd);
  // An MPEG-looking file (an ID3v2 tag, an MP3 in RIFF) with no frame in it.
  for (const auto& decoder : decoders_) {
    // The file can be read but was refused by open(). If the MPEG decoder's probe still recognises
    // it, the more exact reason is reported instead of "no decoder accepts it".
    if (decoder->kind() == SOURCE_MPEG && decoder->probe(path)) {
      return {MAP_ERROR_NO_AUDIO_FRAMES, "no audio frames found"};
    }
  }
  return {MAP_ERROR_NO_DECODER, "no decoder accepts it"};
}

bool PlayerEngine::openStream(const std::string& url) {
  CriticalSectionScope command(commandLock_);
  close();
  if (!streamReader_.setUrl(url)) {
    setLastError({MAP_ERROR_BAD_ADDRESS, "not an http:// address"});
    return false;
  }
  // The format stays empty until the run detects it, and the length stays 0, which is what makes
  // seek() refuse streams.
  sourceKind_ = SOURCE_STREAM;
  streamPhase_ = STREAM_READY;
  setLastError({});
  return true;
}

void PlayerEngine::setLastError(ErrorReason reason) {
  std::lock_guard<std::mutex> lock(errorMutex_);
  lastError_ = std::move(reason);
}

ErrorReason PlayerEngine::lastError() const {
  std::lock_guard<std::mutex> lock(errorMutex_);
  return lastError_;
}

void PlayerEngine::close() {
  CriticalSectionScope command(commandLock_);
  // Must come first: it joins the thread that uses the decoder, and its closing seek(0) needs the
  // decoder still open.
  stop();
  if (LocalDecoder* decoder = openDecoder()) decoder->close();
  openDecoderIndex_ = -1;
  // stop() rewinds the closed file; the stream loops never take that seek
  // and would drop every block of the next run for it.
  seekPending_ = 0;
  streamReader_.close();
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    streamTitle_.clear();
  }
  streamPhase_ = STREAM_IDLE;
  {
    std::lock_guard<std::mutex> lock(formatMutex_);
    format_ = SourceFormat{};
  }
  totalSamples_ = 0;
  currentPath_.clear();
  sourceKind_ = SOURCE_NONE;
}

bool PlayerEngine::play() {
  CriticalSectionScope command(commandLock_);
  if (sourceKind_ == SOURCE_NONE) return false;
  const int32_t state = playState_;
  // pause() toggles, so calling it in the paused state resumes. In Starting or Playing the call is
  // refused below.
  if (state == PLAY_PAUSED) {
    pause();
    return true;
  }
  if (state != PLAY_STOPPED) return false;
  // A run that ended by itself leaves its finished thread until here.
  if (thread_.joinable()) thread_.join();
  // Announced here rather than by the new thread, so a second mapPlay that
  // arrives before the thread is scheduled already sees Starting.
  setState(PLAY_STARTING);
  setLastError({});
  runFailure_ = {};
  // Reset before the thread exists. Done afterwards, it could erase the signal of a very short
  // run, and stop() would then wait for it forever.
  runEnded_.reset();
  try {
    const bool stream = sourceKind_ == SOURCE_STREAM;
    // The kind of run is chosen here, under commandLock_, and captured by value. runEnded_ is set
    // after the run function has returned, so stop() has only the join left once it sees the
    // event.
    thread_ = std::thread([this, stream] {
      stream ? runStream() : runLocal();
      runEnded_.set();
    });
  } catch (const std::system_error&) {
    // No thread was started, so nobody else will signal the end or leave the Starting state.
    runEnded_.set();
    setState(PLAY_STOPPED, 1);
    return false;
  }
  return true;
}

void PlayerEngine::pause() {
  CriticalSectionScope command(commandLock_);
  if (sourceKind_ == SOURCE_NONE || sourceKind_ == SOURCE_STREAM) return;
  const int32_t state = playState_;
  if (state == PLAY_PLAYING) {
    // The state changes before the device is paused, because writeBlock and drainOutput start the
    // device only while the state is Playing.
    setState(PLAY_PAUSED);
    output_.setPaused(true);
    prebuffering_ = 0;
  } else if (state == PLAY_PAUSED) {
    // With every block queued the thread can only wait for a free one, so no writeBlock call would
    // come to start the device; it is started here. Otherwise prebuffering_ leaves the start to
    // writeBlock, once enough is queued, or to drainOutput at the end of the source.
    if (output_.queuedCount() == output_.blockCount()) {
      output_.setPaused(false);
    } else {
      prebuffering_ = 1;
    }
    setState(PLAY_PLAYING);
  }
}

void PlayerEngine::stop() {
  CriticalSectionScope command(commandLock_);
  if (thread_.joinable()) {
    // The flag goes up before the output is reset, so a thread woken by the reset already sees the
    // stop. The Stopped state is announced by the run itself in finishRun, not here.
    stopRequested_ = 1;
    streamReader_.requestStop();
    // Frees every block, so a thread waiting in acquireBlock wakes.
    output_.reset();
    // The reader's open() and stop() clear its stop request, so a reconnect
    // starting at this moment could lose it: repeat it until the run is over.
    while (!runEnded_.waitFor(10)) streamReader_.requestStop();
    // The thread never waits for commandLock while stopRequested is set
    // (prepareOutput polls for it), so joining under the lock is safe.
    thread_.join();
  }
  resetRunPosition();
  // Puts a local file back at its beginning and leaves seekPending_ set, so the next run's first
  // beginStep resets the decoder and effects. For streams, or with nothing open, it just returns
  // false.
  seek(0);
}

void PlayerEngine::resetRunPosition() {
  basePosition_ = 0;
  samplesSinceSeek_ = 0;
  tailReached_ = 0;
  prebuffering_ = 0;
  stopRequested_ = 0;
  seekPending_ = 0;
}

bool PlayerEngine::seek(int32_t ms) {
  CriticalSectionScope command(commandLock_);
  CriticalSectionScope decode(decodeLock_);
  if (sourceKind_ == SOURCE_NONE) return false;
  if (ms < 0) ms = 0;
  if (ms >= duration()) return false;  // streams have duration 0
  LocalDecoder* decoder = openDecoder();
  if (decoder == nullptr) return false;
  // 1500 ms at 44100 Hz gives frame 66150. The decoder may land elsewhere, so the position is
  // taken from landed, not from this target.
  const uint64_t target = static_cast<uint64_t>(std::trunc(static_cast<double>(ms) * format_.sampleRate / 1000.0));
  uint64_t landed = 0;
  const bool ok = decoder->seek(target, landed);
  if (ok) {
    basePosition_ = static_cast<int64_t>(landed);
    // Raised before the output reset takes the blocks back, so the playback thread finds the seek
    // pending and drops its block instead of queueing old audio.
    seekPending_ = 1;
    output_.reset();
  }
  // Recomputed after a failed seek too, then from the unchanged base. At frame 0 writeBlock skips
  // the fade-in and may trim leading silence.
  atStart_ = basePosition_ == 0 ? 1 : 0;
  if (ok) {
    samplesSinceSeek_ = 0;
    tailReached_ = 0;
    // beginStep applies this at the next step while the output refills; writeBlock returns to the
    // configured priority once the prebuffer is reached.
    wantedPriority_ = cadenzo::platform::kPriorityBelowNormal;
  }
  return ok;
}

bool PlayerEngine::forward(int32_t ms) {
  CriticalSectionScope command(commandLock_);
  if (sourceKind_ == SOURCE_NONE) return false;
  // Added in 64 bits so a large step cannot overflow. Past the end seek() refuses and playback
  // goes on: 58000 + 5000 in a 60000 ms file changes nothing. A rewind below zero lands on 0
  // instead.
  const int64_t target = static_cast<int64_t>(position()) + ms;
  return seek(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
}

bool PlayerEngine::rewind(int32_t ms) {
  CriticalSectionScope command(commandLock_);
  if (sourceKind_ == SOURCE_NONE) return false;
  const int64_t target = static_cast<int64_t>(position()) - ms;
  return seek(static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN, INT32_MAX)));
}

int32_t PlayerEngine::position() {
  CriticalSectionScope command(commandLock_);
  const int32_t rate = formatSnapshot().sampleRate;
  if (sourceKind_ == SOURCE_NONE || rate == 0) return 0;
  double frames = static_cast<double>(basePosition_.load());
  // The base holds the frames before the last seek or format switch, and the output counts those
  // played since. When stopped, the base alone is the position.
  if (playState_ != PLAY_STOPPED) frames += playedAtSourceRate(output_.playedSamples(), rate);
  return framesToMs(frames, rate);
}

std::optional<double> PlayerEngine::backendPositionMs() {
  CriticalSectionScope command(commandLock_);
  const int32_t rate = formatSnapshot().sampleRate;
  if (sourceKind_ == SOURCE_NONE || rate == 0) return std::nullopt;
  double frames = static_cast<double>(basePosition_.load());
  if (playState_ != PLAY_STOPPED) {
    const std::optional<uint32_t> played = output_.backendPlayedSamples();
    // A backend without a clock gives no value rather than a guess; while stopped the clock is not
    // asked at all.
    if (!played) return std::nullopt;
    frames += playedAtSourceRate(*played, rate);
  }
  return frames * 1000.0 / rate;
}

// The output can run at another rate after a format switch: 24000 frames played at 48000 Hz count
// as 22050 for a 44100 Hz source. Before any output was opened the rate is 0 and the count passes
// unchanged.
double PlayerEngine::playedAtSourceRate(uint32_t played, int32_t sourceRate) const {
  const int32_t playedRate = outputRate_;
  return playedRate > 0 ? static_cast<double>(played) * sourceRate / playedRate : played;
}

int32_t PlayerEngine::duration() const {
  const int32_t rate = formatSnapshot().sampleRate;
  if (sourceKind_ == SOURCE_NONE || rate == 0) return 0;
  return framesToMs(static_cast<double>(totalSamples_), rate);
}

bool PlayerEngine::streamInfo(StreamInfo& info) const {
  if (sourceKind_ == SOURCE_NONE) return false;
  const SourceFormat format = formatSnapshot();
  info.mpegVersion = format.mpegVersion;
  info.mpegLayer = format.mpegLayer;
  info.channels = format.channels;
  info.sampleRate = format.sampleRate;
  info.bitrate = format.bitrate;
  info.duration = duration();
  return true;
}

bool PlayerEngine::tag(TagInfo& tag) {
  CriticalSectionScope command(commandLock_);
  LocalDecoder* decoder = openDecoder();
  return decoder != nullptr && decoder->readTag(tag);
}

namespace {
// Order in which the kinds are asked: tags, and the playability test.
constexpr int32_t kTagOrder[] = {SOURCE_PLUGIN, SOURCE_VORBIS, SOURCE_MPEG};
// Unlike the tag order, this one asks plug-ins last and includes WAVE, whose decoder is never
// asked for tags by readFileTag.
constexpr int32_t kPlayableOrder[] = {SOURCE_MPEG, SOURCE_VORBIS, SOURCE_WAVE, SOURCE_PLUGIN};
}  // namespace

bool PlayerEngine::readFileTag(const std::string& path, TagInfo& tag) {
  for (int32_t kind : kTagOrder) {
    for (auto& decoder : decoders_) {
      if (decoder->kind() == kind && decoder->readFileTag(path, tag)) return true;
    }
  }
  return false;
}

bool PlayerEngine::isPlayable(const std::string& path) {
  for (int32_t kind : kPlayableOrder) {
    for (auto& decoder : decoders_) {
      if (decoder->kind() == kind && decoder->probe(path)) return true;
    }
  }
  return false;
}

void PlayerEngine::setEqualizer(const EqualizerSettings& requested) {
  // Every rendering turns the codes into gains through pow(); a code far
  // outside the sliders' range would overflow them.
  EqualizerSettings settings = requested;
  settings.preamp = std::clamp(settings.preamp, 0, int32_t{MAP_EQ_LEVEL_MAX});
  for (int32_t& band : settings.bands) band = std::clamp(band, 0, int32_t{MAP_EQ_LEVEL_MAX});
  {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    equalizer_ = settings;
  }
  // The limited copy is handed on after settingsMutex_ is released, so that lock is never held
  // while a decoder is called.
  for (auto& decoder : decoders_) decoder->setEqualizer(settings);
  streamMpeg_.setEqualizer(settings);
  eqEnabled_ = settings.enable;
  // Despite its name this is already the exponent of ten, and higher codes mean less gain. Code 31
  // gives 0 and a gain of 256; code 0 gives about 1, ten times as much.
  const double db = 0.05 * (settings.preamp - 31) * (-20.0 / 31.0);
  preampGain_ = static_cast<int32_t>(std::trunc(256.0 * std::pow(10.0, db)));
}

void PlayerEngine::setEffect(int32_t effect, const EffectParams& params) {
  switch (effect) {
    case MAP_EFFECT_REVERB: reverb_.set(params); break;
    case MAP_EFFECT_ECHO: echo_.set(params); break;
    case MAP_EFFECT_SURROUND: surround_.set(params); break;
    case MAP_EFFECT_CHORUS: chorus_.set(params); break;
    default: break;
  }
}

void PlayerEngine::effect(int32_t effect, EffectParams& params) const {
  switch (effect) {
    case MAP_EFFECT_REVERB: params = reverb_.get(); break;
    case MAP_EFFECT_ECHO: params = echo_.get(); break;
    case MAP_EFFECT_SURROUND: params = surround_.get(); break;
    case MAP_EFFECT_CHORUS: chorus_.get(params); break;
    default: break;
  }
}

EqualizerSettings PlayerEngine::equalizer() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return equalizer_;
}

bool PlayerEngine::setOutputOptions(const OutputOptions& options) {
  // Reconfiguring replaces the device that a run would be writing to, so it is allowed only when
  // stopped.
  if (playState_ != PLAY_STOPPED) return false;
  if (options.prebuffer < 0 || options.prebuffer > 100) return false;
  const OutputOptions current = outputOptions();
  // Only these three belong to the device. A change to the others, such as priority or prebuffer,
  // is just stored and leaves an open device alone. If configure() fails, the stored options stay
  // as they were.
  if (options.bufferLen != current.bufferLen || options.alwaysOpenDev != current.alwaysOpenDev ||
      options.fade != current.fade) {
    output_.close();
    if (!output_.configure(options.bufferLen, options.alwaysOpenDev, options.fade)) return false;
  }
  std::lock_guard<std::mutex> lock(settingsMutex_);
  outputOptions_ = options;
  return true;
}

OutputOptions PlayerEngine::outputOptions() const {
  std::lock_guard<std::mutex> lock(settingsMutex_);
  return outputOptions_;
}

bool PlayerEngine::setStreamingOptions(const StreamingOptions& options) {
  // A refused buffer size returns before anything else is changed. The prebuffer is then capped at
  // the buffer size, since waiting for more blocks than fit could not succeed: 80 with a buffer of
  // 50 becomes 50.
  if (!streamReader_.setBufferBlocks(options.bufferBlocks)) return false;
  (void)streamReader_.setPrebufferBlocks(std::min(options.prebufferBlocks, options.bufferBlocks));
  // strnlen stops at the array's size, so a field filled to its last byte without a terminator is
  // not read past its end.
  const std::string proxy(options.proxy, strnlen(options.proxy, sizeof options.proxy));
  const std::string agent(options.userAgent, strnlen(options.userAgent, sizeof options.userAgent));
  streamReader_.setProxy(options.useProxy != 0, proxy);
  streamReader_.setUserAgent(agent);
  return true;
}

void PlayerEngine::streamingOptions(StreamingOptions& options) const {
  options.bufferBlocks = streamReader_.bufferBlocks();
  options.prebufferBlocks = streamReader_.prebufferBlocks();
  bool useProxy = false;
  std::string proxy;
  streamReader_.getProxy(useProxy, proxy);
  options.useProxy = useProxy ? 1 : 0;
  cadenzo::engine::copyFacadeText(options.proxy, sizeof options.proxy, proxy);
  cadenzo::engine::copyFacadeText(options.userAgent, sizeof options.userAgent, streamReader_.userAgent());
}

void PlayerEngine::closeDevice() {
  // The run has to end first, because its thread is still writing to the output.
  if (playState_ != PLAY_STOPPED) stop();
  output_.close();
}

void PlayerEngine::bufferStatus(uint32_t& outCapacity, uint32_t& outQueued, uint32_t& netCapacity,
                                uint32_t& netFilled) const {
  output_.bufferStatus(outCapacity, outQueued);
  streamReader_.bufferStatus(netCapacity, netFilled);
}

bool PlayerEngine::stationInfo(std::string& name, std::string& genre, std::string& url) const {
  return streamReader_.stationInfo(name, genre, url);
}

bool PlayerEngine::streamTitle(std::string& title) const {
  {
    std::lock_guard<std::mutex> lock(notifyMutex_);
    // A title found in the Ogg data wins over the reader's. The mutex is released before the
    // reader is asked.
    if (!streamTitle_.empty()) {
      title = streamTitle_;
      return true;
    }
  }
  return streamReader_.currentTitle(title);
}

int32_t PlayerEngine::streamBufferFill() const {
  // Relies on the numeric order of the phases: those below STREAM_CONNECTING report an empty
  // buffer.
  if (streamPhase_ < STREAM_CONNECTING) return 0;
  return static_cast<int32_t>(streamReader_.filledBlockCount());
}
