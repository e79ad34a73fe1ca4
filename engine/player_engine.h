// The audio engine behind the map... facade.
//
// Locks: commandLock (transport commands, output preparation), then
// decodeLock (seeks, each read-and-decode step). Never the other way round:
// the playback thread does not take commandLock while it holds decodeLock.
// Every audio component guards its own state.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/bass_boost_filter.h"
#include "audio/chorus_effect.h"
#include "audio/delay_effect.h"
#include "audio/surround_effect.h"
#include "audio/wave_output.h"
#include "cadenzo/decode_loop.h"
#include "cadenzo/error_reason.h"
#include "cadenzo/local_decoder.h"
#include "cadenzo/map.h"
#include "decoders/mpeg_decoder.h"
#include "decoders/vorbis_stream_decoder.h"
#include "engine/stream_format_sniffer.h"
#include "engine/stream_plugin.h"
#include "net/http_stream_reader.h"
#include "platform/sync.h"

struct PlayerEngine final : cadenzo::engine::DecodeLoop {
 public:
  using LocalDecoder = cadenzo::engine::LocalDecoder;
  using StreamPlugin = cadenzo::engine::StreamPlugin;

  PlayerEngine();
  // Decoders in the order they are offered a file (after the plug-ins), and
  // the plug-ins that decode network streams, in load order.
  explicit PlayerEngine(std::vector<std::unique_ptr<LocalDecoder>> decoders,
                        std::vector<std::unique_ptr<StreamPlugin>> streamPlugins = {},
                        cadenzo::net::HttpStreamReader::Timeouts networkTimeouts = {});
  // The built-in decoders with the network reader's waiting limits (tests
  // shorten them).
  explicit PlayerEngine(cadenzo::net::HttpStreamReader::Timeouts networkTimeouts);
  ~PlayerEngine();
  PlayerEngine(const PlayerEngine&) = delete;
  PlayerEngine& operator=(const PlayerEngine&) = delete;

  // --- Commands (user interface thread) ---
  void setNotifyTarget(const NotifyTarget* target);
  bool openFile(const std::string& path);
  bool openStream(const std::string& url);
  void close();
  bool play();
  void pause();
  void stop();
  bool seek(int32_t ms);
  bool forward(int32_t ms);
  bool rewind(int32_t ms);
  int32_t position();
  // The position by the output backend's own clock at this instant, in
  // unrounded milliseconds, for benchmarks that time the window against what
  // the device has played; nullopt when nothing is open or the backend keeps
  // no time itself (only null and wav do), and until the run has opened the
  // output.
  std::optional<double> backendPositionMs();
  int32_t duration() const;
  int32_t state() const { return playState_.load(); }
  bool streamInfo(StreamInfo& info) const;
  bool tag(TagInfo& tag);
  bool readFileTag(const std::string& path, TagInfo& tag);
  bool isPlayable(const std::string& path);
  // Level codes are limited to 0..MAP_EQ_LEVEL_MAX; equalizer() reports them so.
  void setEqualizer(const EqualizerSettings& settings);
  EqualizerSettings equalizer() const;
  int32_t preampGain() const { return preampGain_.load(); }
  // Effect numbers MAP_EFFECT_*; other numbers are ignored. Each effect limits
  // its own values (the ranges of map.h).
  void setEffect(int32_t effect, const EffectParams& params);
  void effect(int32_t effect, EffectParams& params) const;
  void setBassBoost(int32_t level) { bassBoost_.setLevel(level); }
  int32_t bassBoost() const { return bassBoost_.level(); }
  bool setOutputOptions(const OutputOptions& options);
  OutputOptions outputOptions() const;
  bool setStreamingOptions(const StreamingOptions& options);
  void streamingOptions(StreamingOptions& options) const;
  void setLevelMeter(bool enabled) { output_.setMeterEnabled(enabled); }
  void closeDevice();
  void bufferStatus(uint32_t& outCapacity, uint32_t& outQueued, uint32_t& netCapacity, uint32_t& netFilled) const;
  bool stationInfo(std::string& name, std::string& genre, std::string& url) const;
  bool streamTitle(std::string& title) const;
  int32_t streamPhase() const { return streamPhase_.load(); }
  int32_t streamBufferFill() const;
  int32_t sourceKind() const { return sourceKind_.load(); }
  // Why the last open or run failed; code MAP_ERROR_NONE after a successful
  // open and at the start of every run.
  cadenzo::engine::ErrorReason lastError() const;
  bool atStart() const { return atStart_.load() != 0; }

  cadenzo::audio::WaveOutput& output() { return output_; }
  // Lets a caller hold off every command while it sequences several (re-entrant).
  cadenzo::platform::CriticalSection& commandLock() { return commandLock_; }

  // --- Decode-loop services (playback thread only; see cadenzo/decode_loop.h) ---
  bool stopRequested() const override { return stopRequested_.load() != 0 || outputLost_.load() != 0; }
  bool seekPending() const override { return seekPending_.load() != 0; }
  bool tailReached() const override { return tailReached_.load() != 0; }
  void requestSeekReset() override { seekPending_.store(1); }
  bool beginStep() override;
  void endStep() override;
  uint8_t* blockSpace(uint32_t& room) override;
  void produced(uint32_t bytes) override;
  void flushBlock() override;
  uint32_t outputBlockBytes() const override { return output_.blockSize(); }
  int32_t outputChannels() const override { return outputChannels_; }
  int32_t outputRate() const override { return outputRate_.load(); }
  FormatSwitch switchOutputFormat(int32_t channels, int32_t sampleRate) override;
  bool writePcm(const uint8_t* pcm, uint32_t bytes) override;

 private:
  void post(uint32_t message, uintptr_t wParam, intptr_t lParam) const;
  void setState(int32_t state, int32_t errorFlag = 0);
  LocalDecoder* openDecoder() const;
  void setLastError(cadenzo::engine::ErrorReason reason);
  // Why no decoder took the file.
  cadenzo::engine::ErrorReason refusalReason(const std::string& path) const;
  // Playback thread: what made the run fail, for the next finishRun with the
  // error flag; the first note of a run counts.
  void noteRunFailure(int32_t code, const char* text);
  cadenzo::engine::ErrorReason runErrorReason() const;
  cadenzo::engine::SourceFormat formatSnapshot() const;
  // The position and the run's flags as a stopped engine has them.
  void resetRunPosition();
  // Output frames played, counted at the source's rate.
  double playedAtSourceRate(uint32_t played, int32_t sourceRate) const;

  // Playback thread (playback_thread.cpp).
  void runLocal();
  void runStream();
  bool enterCommandLockUnlessStopped();
  bool prepareOutput();
  bool openOutput(int32_t channels, int32_t sampleRate);
  enum class Drain { kPlayed, kSeek, kStop };
  Drain drainOutput();
  // Frames played at the output's rate, counted at the source's.
  uint64_t outputToSourceFrames(uint64_t frames) const;
  void seekResetStep();
  void writeBlock(cadenzo::platform::WaveHeader* block, uint32_t length);
  bool finishRun(bool drain, bool error);
  void runEffects(uint8_t* data, uint32_t length);
  bool dropBlockForSeek();
  int32_t runBits() const;
  bool runAppliesPreamp() const;

  // Stream runs (stream_playback.cpp, stream_loops.cpp); playback thread.
  enum class Underrun { kGoOn, kReconnected, kRunEnded };
  enum class StreamRead { kData, kStopped, kRunEnded };
  static constexpr uint32_t kStreamReadBytes = 4096;
  bool detectStream(const uint8_t* data, uint32_t length);
  void setStreamFormat(const cadenzo::engine::SourceFormat& format);
  bool waitForPrebuffer(int32_t blocks);
  bool noReconnect() const;
  Underrun underrunCheck();
  bool reconnect();
  void finishStopped();
  // Ends the run with the error flag: the stream's data cannot be decoded.
  void failUndecodable();
  // The underrun check, then a read after buffer[filled]; `last` is set when
  // no data can follow what was read.
  StreamRead readMore(uint8_t* buffer, uint32_t& filled, bool& last);
  void runMpegStream(uint8_t* buffer, uint32_t filled);
  void runVorbisStream(uint8_t* buffer, uint32_t firstLength);
  void runPluginStream(uint8_t* buffer);
  bool redetectVorbis(uint8_t* buffer);
  bool followVorbisFormat();
  void reportVorbisTitle();
  void closeStreamDecoders();

  cadenzo::platform::CriticalSection commandLock_;
  cadenzo::platform::CriticalSection decodeLock_;

  // Components; each guards itself.
  cadenzo::net::HttpStreamReader streamReader_;
  cadenzo::audio::WaveOutput output_;
  cadenzo::audio::BassBoostFilter bassBoost_;
  cadenzo::audio::SurroundEffect surround_;
  cadenzo::audio::ChorusEffect chorus_;
  cadenzo::audio::DelayEffect reverb_{false};
  cadenzo::audio::DelayEffect echo_{true};
  std::vector<std::unique_ptr<LocalDecoder>> decoders_;       // immutable after construction
  std::vector<std::unique_ptr<StreamPlugin>> streamPlugins_;  // immutable after construction
  std::vector<StreamPlugin*> streamPluginList_;               // immutable; the same, for detection
  // The MPEG decoder of stream runs (local MPEG files hold their own).
  cadenzo::decoders::MpegDecoderHolder streamMpeg_;

  mutable std::mutex notifyMutex_;
  NotifyTarget notify_{nullptr, nullptr};  // guarded by notifyMutex_
  std::string streamTitle_;                // Ogg stream title; guarded by notifyMutex_
  // The text WM_MAP_TITLE points at for Ogg titles: written only by the
  // playback thread's title step, so it stays valid until the next title.
  std::array<char, 512> postedTitle_{};
  // Written by opens (user interface thread) and by the end of a failed run
  // (playback thread), so it has a lock of its own; taken alone.
  mutable std::mutex errorMutex_;
  cadenzo::engine::ErrorReason lastError_;  // guarded by errorMutex_
  // Reset by mapPlay before the thread starts; then playback thread only.
  cadenzo::engine::ErrorReason runFailure_;
  std::string currentPath_;                             // guarded by commandLock_
  std::thread thread_;                                  // guarded by commandLock_
  cadenzo::platform::ManualResetEvent runEnded_{true};  // set as the playback thread's last act
  int openDecoderIndex_ = -1;  // guarded by commandLock_; read by the playback thread during its run

  // Written under commandLock_ while no run exists, and by a stream run's
  // detection; the playback thread reads it freely, other threads through
  // formatSnapshot().
  mutable std::mutex formatMutex_;
  cadenzo::engine::SourceFormat format_;  // see formatMutex_
  uint64_t totalSamples_ = 0;             // written under commandLock_ while no run exists
  // Frames at the source's rate (format_'s), which the output's rate may
  // differ from after a link of another format; seeks (both locks) and the
  // playback thread.
  std::atomic<int64_t> basePosition_{0};
  // Frames at the output's rate since the last seek or format switch.
  std::atomic<uint64_t> samplesSinceSeek_{0};

  std::atomic<int32_t> playState_{PLAY_STOPPED};
  std::atomic<int32_t> sourceKind_{SOURCE_NONE};
  std::atomic<int32_t> streamPhase_{STREAM_IDLE};
  std::atomic<int32_t> stopRequested_{0};
  std::atomic<int32_t> seekPending_{0};
  std::atomic<int32_t> prebuffering_{0};
  std::atomic<int32_t> atStart_{1};
  std::atomic<int32_t> tailReached_{0};
  std::atomic<int32_t> outputLost_{0};  // playback thread only
  // Priority the playback thread should switch to at its next step; -1 none.
  std::atomic<int32_t> wantedPriority_{-1};

  mutable std::mutex settingsMutex_;  // guards equalizer_ and outputOptions_
  EqualizerSettings equalizer_{};     // guarded by settingsMutex_
  OutputOptions outputOptions_{};     // guarded by settingsMutex_
  std::atomic<int32_t> eqEnabled_{0};
  std::atomic<int32_t> preampGain_{256};

  // Stream run state (playback thread only).
  cadenzo::engine::StreamKind streamKind_ = cadenzo::engine::StreamKind::kNone;
  std::unique_ptr<cadenzo::decoders::VorbisStreamDecoder> vorbisStream_;
  int streamPluginIndex_ = -1;

  // Format of the open output: playback thread only; the rate is read by
  // position() as well.
  int32_t outputChannels_ = 0;
  std::atomic<int32_t> outputRate_{0};

  // Current output block (playback thread only).
  cadenzo::platform::WaveHeader* block_ = nullptr;
  uint32_t blockBytes_ = 0;
  uint32_t blockRoom_ = 0;
};
