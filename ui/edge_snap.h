// Edge snapping of the top-level window: an edge that comes near the work
// area's edge is pulled onto it.
#pragma once

#include <QPoint>
#include <QRect>

namespace cadenzo::ui {

// Pixels; an edge closer than this (exclusive) snaps.
inline constexpr int kSnapDistancePx = 8;

// The window's new top-left. Per axis: the left edge within the distance of
// the work area's left edge goes onto it, otherwise the right edge within the
// distance of the work area's right edge goes onto that; the same for top and
// bottom. Right and bottom edges are exclusive (x + width). Unchanged when
// nothing is close.
QPoint snapToEdges(const QRect& window, const QRect& workArea, int distancePx = kSnapDistancePx);

}  // namespace cadenzo::ui
