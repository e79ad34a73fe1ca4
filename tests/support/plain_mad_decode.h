// The plain libmad decode that every MPEG comparison is made against: the
// whole file in one stream buffer (plus MAD_BUFFER_GUARD zero bytes),
// libmad's own synchronisation, recoverable errors skipped, no equalizer,
// output rounded and clipped to 16 bits and interleaved. Kept independent of
// the player's decoder on purpose.
#pragma once

#include <mad.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace cadenzo::test {

// libmad's 28-bit fixed point to 16 bits: round, clip, shift.
inline int16_t plainMadTo16(mad_fixed_t sample) {
  int64_t s = int64_t{sample} + (int64_t{1} << (MAD_F_FRACBITS - 16));
  if (s >= MAD_F_ONE) s = MAD_F_ONE - 1;
  if (s < -MAD_F_ONE) s = -MAD_F_ONE;
  return static_cast<int16_t>(s >> (MAD_F_FRACBITS + 1 - 16));
}

// Calls sink(const mad_pcm&) for every synthesised frame, in order, and
// beforeSynth(mad_frame&) before each synthesis (a test's model of what a
// decoder does to the sub-band samples).
template <typename Sink, typename BeforeSynth>
void plainMadDecodeEach(const std::vector<uint8_t>& fileBytes, Sink&& sink, BeforeSynth&& beforeSynth) {
  std::vector<uint8_t> data(fileBytes);
  data.insert(data.end(), MAD_BUFFER_GUARD, 0);
  mad_stream stream;
  mad_frame frame;
  mad_synth synth;
  mad_stream_init(&stream);
  mad_frame_init(&frame);
  mad_synth_init(&synth);
  mad_stream_buffer(&stream, data.data(), data.size());
  for (;;) {
    if (mad_frame_decode(&frame, &stream) != 0) {
      if (MAD_RECOVERABLE(stream.error)) continue;
      break;  // MAD_ERROR_BUFLEN: the end of the data
    }
    beforeSynth(frame);
    mad_synth_frame(&synth, &frame);
    sink(static_cast<const mad_pcm&>(synth.pcm));
  }
  mad_synth_finish(&synth);
  mad_frame_finish(&frame);
  mad_stream_finish(&stream);
}

template <typename Sink>
void plainMadDecodeEach(const std::vector<uint8_t>& fileBytes, Sink&& sink) {
  plainMadDecodeEach(fileBytes, sink, [](mad_frame&) {});
}

// Interleaved 16-bit PCM of one synthesised frame, appended to `out`.
inline void plainMadAppend16(const mad_pcm& pcm, std::vector<int16_t>& out) {
  for (unsigned i = 0; i < pcm.length; ++i) {
    for (unsigned ch = 0; ch < pcm.channels; ++ch) out.push_back(plainMadTo16(pcm.samples[ch][i]));
  }
}

inline std::vector<int16_t> plainMadDecode(const std::vector<uint8_t>& fileBytes) {
  std::vector<int16_t> out;
  plainMadDecodeEach(fileBytes, [&](const mad_pcm& pcm) { plainMadAppend16(pcm, out); });
  return out;
}

// The same with every frame brought to `channels` (1 or 2), as an output
// opened for the first frame's channels needs it when a file switches: a
// mono frame goes to both sides, a stereo frame is mixed to (left + right) / 2
// before rounding.
inline std::vector<int16_t> plainMadDecodeAs(const std::vector<uint8_t>& fileBytes, unsigned channels) {
  std::vector<int16_t> out;
  plainMadDecodeEach(fileBytes, [&](const mad_pcm& pcm) {
    for (unsigned i = 0; i < pcm.length; ++i) {
      const mad_fixed_t left = pcm.samples[0][i];
      const mad_fixed_t right = pcm.channels == 2 ? pcm.samples[1][i] : left;
      if (channels == 1) {
        out.push_back(plainMadTo16(static_cast<mad_fixed_t>((int64_t{left} + right) >> 1)));
      } else {
        out.push_back(plainMadTo16(left));
        out.push_back(plainMadTo16(right));
      }
    }
  });
  return out;
}

inline std::vector<uint8_t> plainMadReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An unreadable file decodes to nothing.
inline std::vector<int16_t> plainMadDecode(const std::string& path) { return plainMadDecode(plainMadReadFile(path)); }

}  // namespace cadenzo::test
