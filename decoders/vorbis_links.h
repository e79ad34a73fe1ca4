// Where each link of a chained Ogg Vorbis file lies. Tremor counts a chain's
// samples by adding up the frames of its links whatever their rates; the
// player counts time in frames of the first link's rate. A chain whose links
// share one rate is the same on both.
#pragma once

#include <cstdint>
#include <vector>

namespace cadenzo::decoders {

class VorbisLinks {
 public:
  struct Link {
    int64_t frames = 0;  // in the link's own rate, as Tremor counts them
    int32_t channels = 0;
    int32_t rate = 0;  // Hz
  };

  VorbisLinks() = default;
  // Empty when the list is, or a link has no channels, no rate or a
  // negative length.
  explicit VorbisLinks(std::vector<Link> links);

  bool empty() const { return links_.empty(); }
  const Link& first() const { return links_.front().link; }
  // Frames of the whole file at the first link's rate.
  uint64_t totalFrames() const { return totalFrames_; }
  // Bytes of the widest 16-bit frame of any link.
  uint32_t maxFrameBytes() const { return maxFrameBytes_; }

  // Tremor's sample position of a frame of the player's time line; -1 for
  // one at or past the end.
  int64_t toTremor(uint64_t frame) const;
  // The frame of the player's time line at a Tremor sample position.
  uint64_t fromTremor(int64_t sample) const;

 private:
  struct Placed {
    Link link;
    int64_t tremorStart = 0;  // Tremor's position of the link's first sample
    uint64_t start = 0;       // its first frame on the time line
    uint64_t length = 0;      // its frames on the time line
  };
  std::vector<Placed> links_;
  uint64_t totalFrames_ = 0;
  uint32_t maxFrameBytes_ = 0;
};

}  // namespace cadenzo::decoders
