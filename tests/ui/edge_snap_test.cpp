// Edge snapping of the player window.
#include <gtest/gtest.h>

#include "ui/edge_snap.h"

namespace cadenzo::ui {
namespace {

TEST(EdgeSnap, PullsNearEdgesOntoTheWorkArea) {
  const QRect work(0, 30, 1920, 1050);  // a panel above: y 30 to 1080
  struct Case {
    const char* name;
    QPoint at;
    QPoint expected;
  };
  const Case cases[] = {
      {"far from every edge", {500, 400}, {500, 400}},
      {"left within 7", {7, 400}, {0, 400}},
      {"left at 8 stays", {8, 400}, {8, 400}},
      {"left beyond the edge", {-7, 400}, {0, 400}},
      {"right within 7", {1920 - 176 - 7, 400}, {1920 - 176, 400}},
      {"right at 8 stays", {1920 - 176 - 8, 400}, {1920 - 176 - 8, 400}},
      {"top within 5", {500, 35}, {500, 30}},
      {"bottom within 3", {500, 1080 - 220 + 3}, {500, 1080 - 220}},
      {"corner", {-3, 1080 - 220 - 2}, {0, 1080 - 220}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapToEdges(QRect(c.at, QSize(176, 220)), work), c.expected) << c.name;
  }
}

TEST(EdgeSnap, LeftWinsOverRightWhenBothAreClose) {
  // A window almost as wide as the work area: the left edge is tested first.
  EXPECT_EQ(snapToEdges(QRect(3, 100, 995, 50), QRect(0, 0, 1000, 800)), QPoint(0, 100));
}

}  // namespace
}  // namespace cadenzo::ui
