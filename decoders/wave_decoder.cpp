#include "decoders/wave_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "cadenzo/decode_loop.h"

namespace cadenzo::decoders {

using engine::DecodeResult;
using platform::AcmStream;
using platform::AcmStreamHeader;
using platform::CriticalSectionScope;
using platform::FileReader;

namespace {

uint32_t frameBytesOf(const platform::WaveFormatEx& pcm) { return pcm.bitsPerSample / 8u * pcm.channels; }

}  // namespace

WaveDecoder::~WaveDecoder() { close(); }

bool WaveDecoder::open(const std::string& path, engine::SourceFormat& format, uint64_t& totalSamples) {
  close();
  if (!reader_.open(path)) return false;
  WaveLayout layout;
  std::unique_ptr<AcmStream> stream;
  // PCM files get a stream too, although playback reads them directly.
  if (!parseWave(reader_, layout) ||
      AcmStream::open(stream, layout.sourceFormat, layout.pcmFormat) != platform::kAcmOk || stream == nullptr) {
    reader_.close();
    return false;
  }

  const platform::WaveFormatEx& source = layout.sourceFormat;
  format = engine::SourceFormat{};
  format.channels = layout.pcmFormat.channels;
  format.sampleRate = static_cast<int32_t>(layout.pcmFormat.samplesPerSec);
  format.bitrate = static_cast<int32_t>(uint64_t{source.avgBytesPerSec} * 8 / 1000);
  totalSamples = layout.totalSamples;

  layout_ = std::move(layout);
  acm_ = std::move(stream);
  blockPcmBytes_ = layout_.framesPerCodecBlock * frameBytesOf(layout_.pcmFormat);
  heldPcmBytes_ = 0;
  // A read of whole codec blocks never leaves part of one behind.
  sourceReadBytes_ = kWaveMaxBlockAlign - kWaveMaxBlockAlign % source.blockAlign;
  CriticalSectionScope hold(reader_.lock());
  dataConsumed_ = 0;
  return true;
}

void WaveDecoder::close() {
  acm_.reset();
  CriticalSectionScope hold(reader_.lock());
  reader_.close();
  layout_ = WaveLayout{};
  dataConsumed_ = 0;
  blockPcmBytes_ = 0;
  heldPcmBytes_ = 0;
  sourceReadBytes_ = 0;
}

uint32_t WaveDecoder::dataConsumed() const {
  CriticalSectionScope hold(reader_.lock());
  return dataConsumed_;
}

bool WaveDecoder::seek(uint64_t targetFrame, uint64_t& landedFrame) {
  const platform::WaveFormatEx& source = layout_.sourceFormat;
  if (!reader_.isOpen() || source.samplesPerSec == 0) return false;
  uint64_t offset = 0;
  uint64_t landed = 0;
  if (layout_.isPcm()) {
    offset = targetFrame * frameBytesOf(source);
    landed = targetFrame;
  } else {
    // The byte rate maps time to bytes; the block boundary at or before that
    // byte is where decoding can restart, and its first frame is what plays.
    const double bytes = std::trunc(source.avgBytesPerSec * (static_cast<double>(targetFrame) / source.samplesPerSec));
    offset = static_cast<uint64_t>(std::min(bytes, static_cast<double>(layout_.dataLength)));
    offset -= offset % source.blockAlign;
    landed = offset / source.blockAlign * layout_.framesPerCodecBlock;
  }
  // A "fact" count longer than the data can ask for a frame past its end.
  offset = std::min<uint64_t>(offset, layout_.dataLength);
  CriticalSectionScope hold(reader_.lock());
  if (reader_.seek(layout_.dataStart + static_cast<int64_t>(offset), FileReader::kFromBegin) == FileReader::kSeekFailed)
    return false;
  dataConsumed_ = static_cast<uint32_t>(offset);
  landedFrame = landed;
  return true;
}

void WaveDecoder::resetForSeek() {
  // The source buffer holds nothing between steps; only the codec carries
  // state and output.
  if (acm_) acm_->reset();
  heldPcmBytes_ = 0;
}

void WaveDecoder::rewindAfterRun(engine::DecodeLoop& loop) {
  {
    CriticalSectionScope hold(reader_.lock());
    if (reader_.seek(layout_.dataStart, FileReader::kFromBegin) != FileReader::kSeekFailed) dataConsumed_ = 0;
  }
  loop.requestSeekReset();
}

bool WaveDecoder::probe(const std::string& path) {
  FileReader reader;
  return reader.open(path) && isWaveFile(reader);
}

WaveDecoder::Read WaveDecoder::readData(uint8_t* buffer, uint32_t count, uint32_t unit, uint32_t& got,
                                        bool& exhausted) {
  got = 0;
  exhausted = true;
  CriticalSectionScope hold(reader_.lock());
  const uint32_t left = layout_.dataLength - std::min(dataConsumed_, layout_.dataLength);
  count = std::min(count, left);
  count -= count % unit;
  if (count == 0) return Read::kEnd;
  uint32_t read = 0;
  if (!reader_.read(buffer, count, read)) return errno != 0 ? Read::kError : Read::kEnd;
  if (read == 0) return Read::kEnd;
  dataConsumed_ += read;
  got = read;
  exhausted = layout_.dataLength - dataConsumed_ < unit || read < count;
  return Read::kData;
}

DecodeResult WaveDecoder::decodeLoop(engine::DecodeLoop& loop) {
  if (!reader_.isOpen() || !acm_) return engine::kDecodeError;
  while (!loop.stopRequested()) {
    uint32_t room = 0;
    uint8_t* space = loop.blockSpace(room);
    if (space == nullptr) continue;
    if (!loop.beginStep()) continue;
    uint32_t produced = 0;
    const Step step = decodeStep(space, room, produced);
    loop.endStep();
    if (step == Step::kError) return engine::kDecodeError;
    // Each step's block goes out at once, however full.
    loop.produced(produced);
    loop.flushBlock();
    if (step == Step::kEnd || loop.tailReached()) return engine::kDecodeEnd;
  }
  return engine::kDecodeStopped;
}

WaveDecoder::Step WaveDecoder::decodeStep(uint8_t* out, uint32_t room, uint32_t& produced) {
  produced = 0;
  if (!acm_) return Step::kError;
  if (!layout_.isPcm()) return convertStep(out, room, produced);
  bool exhausted = false;
  const Read read = readData(out, room, frameBytesOf(layout_.pcmFormat), produced, exhausted);
  if (read == Read::kError) return Step::kError;
  return read == Read::kEnd || exhausted ? Step::kEnd : Step::kMore;
}

WaveDecoder::Step WaveDecoder::convertStep(uint8_t* out, uint32_t room, uint32_t& produced) {
  // The stream sizes a read as at least one block even when the output it
  // still holds fills the room; feeding it then would pile up output without
  // bound, so such a step only hands out what it holds.
  uint32_t got = 0;
  Read read = Read::kData;
  if (heldPcmBytes_ < room) {
    uint32_t wanted = 0;
    if (acm_->size(room, wanted, platform::kAcmSizeDestination) != platform::kAcmOk) return Step::kError;
    bool exhausted = false;
    read = readData(source_, std::min(wanted, sourceReadBytes_), 1, got, exhausted);
    if (read == Read::kError) return Step::kError;
  }

  // With no source bytes left the stream only hands out what it still holds
  // from earlier blocks, so the end comes once it gives nothing. Source bytes
  // it leaves unused can only be an incomplete final block: they are dropped.
  AcmStreamHeader header;
  header.source = source_;
  header.sourceLength = got;
  header.destination = out;
  header.destinationLength = room;
  if (acm_->prepareHeader(header) != platform::kAcmOk) return Step::kError;
  const uint32_t converted = acm_->convert(header);
  const uint32_t unprepared = acm_->unprepareHeader(header);
  if (converted != platform::kAcmOk || unprepared != platform::kAcmOk) return Step::kError;
  produced = std::min(header.destinationLengthUsed, room);
  // Output that does not fill the room leaves nothing behind in the stream.
  heldPcmBytes_ += uint64_t{header.sourceLengthUsed / layout_.sourceFormat.blockAlign} * blockPcmBytes_;
  heldPcmBytes_ = produced < room ? 0 : heldPcmBytes_ - std::min<uint64_t>(heldPcmBytes_, produced);
  return read == Read::kEnd && produced == 0 ? Step::kEnd : Step::kMore;
}

}  // namespace cadenzo::decoders
