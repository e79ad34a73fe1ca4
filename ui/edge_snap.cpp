#include "ui/edge_snap.h"

#include <cstdlib>

namespace cadenzo::ui {
namespace {

// One axis: the window spans [start, start + length), the work area
// [areaStart, areaEnd).
int snapAxis(int start, int length, int areaStart, int areaEnd, int distance) {
  if (std::abs(start - areaStart) < distance) return areaStart;
  if (std::abs(start + length - areaEnd) < distance) return areaEnd - length;
  return start;
}

}  // namespace

QPoint snapToEdges(const QRect& window, const QRect& workArea, int distancePx) {
  return {snapAxis(window.x(), window.width(), workArea.x(), workArea.x() + workArea.width(), distancePx),
          snapAxis(window.y(), window.height(), workArea.y(), workArea.y() + workArea.height(), distancePx)};
}

}  // namespace cadenzo::ui
