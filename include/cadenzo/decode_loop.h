// What a local decoder's decodeLoop asks of the engine during a run. The
// engine implements it; decoders see nothing else of the engine.
//
// The contract every kind's decodeLoop follows:
//  - loop while stopRequested() is clear; return kDecodeStopped when it is set;
//  - each read-and-decode step runs between beginStep() and endStep(), which
//    hold the engine's decode lock (seeks take it too); when beginStep()
//    returns false a pending seek was handled instead (the lock is already
//    released) and the loop starts its next pass;
//  - decoded PCM goes to blockSpace()/produced(); blockSpace() returns null when
//    a seek or stop arrived while it waited for a free block;
//  - return kDecodeEnd at the end of data or once tailReached() is set after a
//    write, kDecodeError for read and decoder errors.
#pragma once

#include <cstdint>

namespace cadenzo::engine {

class DecodeLoop {
 public:
  // Also true once the output has gone away under the run (the run then ends
  // with the error flag).
  virtual bool stopRequested() const = 0;
  virtual bool seekPending() const = 0;
  virtual bool tailReached() const = 0;
  // Marks that the next pass starts with a seek-reset (a rewind after a run).
  virtual void requestSeekReset() = 0;
  virtual bool beginStep() = 0;
  virtual void endStep() = 0;
  virtual uint8_t* blockSpace(uint32_t& room) = 0;
  // `bytes` of PCM were written at the last blockSpace(); a full block goes to
  // the write path.
  virtual void produced(uint32_t bytes) = 0;
  // Sends the current block, however full, to the write path.
  virtual void flushBlock() = 0;
  // Bytes of one output block.
  virtual uint32_t outputBlockBytes() const = 0;
  // The format the output plays in this run: the source's at the start, a
  // later link's after switchOutputFormat.
  virtual int32_t outputChannels() const = 0;
  virtual int32_t outputRate() const = 0;
  // The decoded PCM changes format from here on (the next link of a chained
  // Ogg file or stream): the current block goes out, the queued audio plays
  // out, and the output reopens for the new format, paused for the
  // prebuffer. Positions stay on the source's time line. kInterrupted: a seek
  // or stop came first and the output is as it was; kFailed: the output
  // cannot be opened (the run's failure reason is noted). Never called while
  // the decode lock is held.
  enum class FormatSwitch { kSwitched, kInterrupted, kFailed };
  virtual FormatSwitch switchOutputFormat(int32_t channels, int32_t sampleRate) = 0;
  // Copies whole frames of PCM in the output's format into blocks, as if a
  // decoder had written them there; false when a seek or stop arrived first
  // (the rest is dropped).
  virtual bool writePcm(const uint8_t* pcm, uint32_t bytes) = 0;

 protected:
  ~DecodeLoop() = default;
};

}  // namespace cadenzo::engine
