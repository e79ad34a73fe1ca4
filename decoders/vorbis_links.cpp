/*
 * Places the links of a chain on two scales: running sample counts as Tremor adds them up, and
 * frames at the first link's rate. The constructor builds the table once; both conversions search
 * it from the back and rescale the distance into the link they find. An unusable list leaves the
 * table empty, so toTremor gives -1 and fromTremor 0.
 */
#include "decoders/vorbis_links.h"

#include <algorithm>

namespace cadenzo::decoders {
namespace {

// frames × to / from, in double precision: the two rates' ratio is exact
// enough, and the product cannot overflow.
uint64_t rescale(uint64_t frames, int32_t to, int32_t from) {
  if (to == from) return frames;
  return static_cast<uint64_t>(static_cast<double>(frames) * to / from);
}

}  // namespace

VorbisLinks::VorbisLinks(std::vector<Link> links) {
  const bool usable = !links.empty() && std::all_of(links.begin(), links.end(), [](const Link& l) {
    return l.channels > 0 && l.rate > 0 && l.frames >= 0;
  });
  if (!usable) return;
  const int32_t timeRate = links.front().rate;
  int64_t tremorStart = 0;
  for (const Link& link : links) {
    Placed placed;
    placed.link = link;
    placed.tremorStart = tremorStart;
    placed.start = totalFrames_;
    // With 88200 frames at 44100 Hz, then 22050 at 22050 Hz, the second link starts at 88200 on
    // both scales but lasts 44100 frames here, 132300 in total.
    placed.length = rescale(static_cast<uint64_t>(link.frames), timeRate, link.rate);
    links_.push_back(placed);
    tremorStart += link.frames;
    totalFrames_ += placed.length;
    maxFrameBytes_ = std::max(maxFrameBytes_, 2u * static_cast<uint32_t>(link.channels));
  }
}

int64_t VorbisLinks::toTremor(uint64_t frame) const {
  if (frame >= totalFrames_) return -1;
  const int32_t timeRate = links_.front().link.rate;
  // The last link that starts at or before the frame and holds it.
  for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
    // The length test passes over empty links, which share their start with the link after them.
    if (it->start <= frame && frame - it->start < it->length) {
      return it->tremorStart + static_cast<int64_t>(rescale(frame - it->start, it->link.rate, timeRate));
    }
  }
  return -1;
}

uint64_t VorbisLinks::fromTremor(int64_t sample) const {
  if (links_.empty() || sample <= 0) return 0;
  const int32_t timeRate = links_.front().link.rate;
  for (auto it = links_.rbegin(); it != links_.rend(); ++it) {
    // Without a length test, the position just past the last sample still maps, to totalFrames_.
    if (it->tremorStart <= sample) {
      const uint64_t into = static_cast<uint64_t>(sample - it->tremorStart);
      return it->start + rescale(into, timeRate, it->link.rate);
    }
  }
  return 0;
}

}  // namespace cadenzo::decoders
