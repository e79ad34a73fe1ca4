/*
 * Replays scripted timelines against a HeardClock and checks the frame count it estimates as
 * heard. Each case is a list of steps that the test body walks in order over a fake steady clock,
 * so no real time has to pass. A report step hands over a sample with its own time stamp and
 * leaves the fake clock alone, while the other steps first move the fake clock to their time. A
 * reading is therefore the last reported count plus the milliseconds since that report, held
 * within the limits the cases name.
 */
#include "platform/heard_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/fake_steady_clock.h"

namespace cadenzo::platform {
namespace {

using std::chrono::milliseconds;

// At 1000 Hz one frame is one millisecond.
constexpr uint32_t kRate = 1000;

// The helpers below fill in the fields that matter for each kind and leave the rest at their
// defaults, so a restart or stop carries a time and nothing else.
struct Step {
  enum Kind { kReport, kRestart, kStop, kExpect } kind;
  int64_t atMs = 0;  // report time, or the time the clock reads for stop and expect
  uint64_t heard = 0, written = 0;
  bool running = false;
  uint64_t expected = 0;
};

Step report(int64_t atMs, uint64_t heard, uint64_t written, bool running) {
  return {Step::kReport, atMs, heard, written, running, 0};
}
Step restartAt(int64_t atMs) { return {Step::kRestart, atMs}; }
Step stopAt(int64_t atMs) { return {Step::kStop, atMs}; }
Step expect(int64_t atMs, uint64_t frames) { return {Step::kExpect, atMs, 0, 0, false, frames}; }

struct ClockCase {
  const char* name;
  std::vector<Step> steps;
};

class HeardClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(HeardClockTest, EstimatesFromTheLastReport) {
  test::FakeSteadyClock fake;
  HeardClock clock(kRate, fake.now());
  int64_t nowMs = 0;
  // A failed ASSERT leaves only this lambda: a step that goes back in time is reported, the fake
  // clock stays where it was and the remaining steps still run.
  auto moveTo = [&](int64_t ms) {
    ASSERT_GE(ms, nowMs) << "steps go forward in time";
    fake.advance(milliseconds(ms - nowMs));
    nowMs = ms;
  };
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (step.kind) {
      // There is no moveTo here, so a report may be older than now, like the one for 20 ms handed
      // over at 30 ms, or lie ahead, like the one for 10 ms read at 5 ms.
      case Step::kReport:
        clock.report({step.heard, step.written, step.running, fake.at(milliseconds(step.atMs))});
        break;
      case Step::kRestart:
        moveTo(step.atMs);
        clock.restart();
        break;
      case Step::kStop:
        moveTo(step.atMs);
        clock.stop();
        break;
      case Step::kExpect:
        moveTo(step.atMs);
        EXPECT_EQ(clock.heardFrames(), step.expected) << "at " << step.atMs << " ms";
        break;
    }
  }
}

// In the slow-report case the clock has already said 150 at 50 ms when a report of 140 arrives. At
// 55 ms the new report gives 145, so 150 is held; at 70 ms it gives 160 and the clock moves on.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeardClockTest,
    ::testing::Values(
        ClockCase{"NothingReportedIsNothingHeard", {expect(0, 0), expect(500, 0)}},
        ClockCase{"RunsOnFromTheReportAtTheRate",
                  {report(0, 100, 500, true), expect(0, 100), expect(1, 101), expect(50, 150), expect(399, 499)}},
        ClockCase{"ReportsOlderThanNowCountFromTheirOwnTime",
                  {report(0, 100, 500, true), expect(30, 130), report(20, 120, 500, true), expect(40, 140)}},
        ClockCase{"NeverPassesWhatWasWritten",
                  {report(0, 100, 130, true), expect(20, 120), expect(50, 130), expect(5000, 130),
                   report(5000, 700, 600, true), expect(5000, 600)}},
        ClockCase{"StandsWhileTheBackendClockStands",
                  {report(0, 100, 500, false), expect(0, 100), expect(250, 100), report(250, 100, 500, true),
                   expect(260, 110)}},
        ClockCase{"NeverRunsBackwardsOnASlowReport",
                  {report(0, 100, 500, true), expect(50, 150), report(50, 140, 500, true), expect(50, 150),
                   expect(55, 150), expect(70, 160)}},
        ClockCase{"ReportAheadOfTheClockIsNotExtrapolatedBackwards",
                  {report(10, 100, 500, true), expect(5, 100), expect(10, 100), expect(12, 102)}},
        ClockCase{"RestartCountsFromZeroAgain",
                  {report(0, 100, 500, true), expect(50, 150), restartAt(60), expect(60, 0), expect(90, 0),
                   report(90, 10, 100, true), expect(100, 20)}},
        ClockCase{"StopHoldsTheEstimateForGood",
                  {report(0, 100, 500, true), stopAt(50), expect(50, 150), expect(400, 150)}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cadenzo::platform
