/*
 * Checks how command numbers become operations. A number goes through dispatchCommand into a
 * recorder that stands in for the player, and both the returned bool and the recorded texts are
 * compared with a table of cases. A second test reads the list of commands a key may be mapped to
 * and pins its order, ids and texts. The two sets differ: 40254 is mappable although dispatching
 * it is expected to do nothing.
 */
#include "ui/command_dispatch.h"

#include <gtest/gtest.h>

#include <string>

#include "command_recorder.h"
#include "commands/command_table.h"

namespace cadenzo::ui {
namespace {

// One row of the table: a command number and the text CommandRecorder has to note for it.
// Arguments are part of that text, so the row for 124, "changeVolume(down)", also fixes the
// direction.
struct DispatchCase {
  int id;
  const char* call;  // nullptr: not a command of the table
};

class Dispatch : public ::testing::TestWithParam<DispatchCase> {};

// A known number has to return true and leave exactly one text; an unknown one has to return false
// and leave none. Comparing the whole vector catches a second call as well as a wrong one.
TEST_P(Dispatch, ReachesItsOperationOnce) {
  const DispatchCase& c = GetParam();
  test::CommandRecorder recorder;
  EXPECT_EQ(dispatchCommand(c.id, recorder), c.call != nullptr);
  if (c.call) {
    EXPECT_EQ(recorder.calls, std::vector<std::string>{c.call});
  } else {
    EXPECT_TRUE(recorder.calls.empty());
  }
}

// Values beside the valid ones guard the borders: 20000 and 20007 open bookmarks 0 and 7, so 19999
// and 20008 are refused, and 123 lies between the two volume commands. Numbers may share an
// operation, as 40004 and 1 both quit.
INSTANTIATE_TEST_SUITE_P(
    Commands, Dispatch,
    ::testing::Values(DispatchCase{40002, "openFiles(add)"}, DispatchCase{40018, "openFiles(open)"},
                      DispatchCase{40053, "moveSelectedRows(up)"}, DispatchCase{40052, "moveSelectedRows(down)"},
                      DispatchCase{40051, "deleteSelectedRows"}, DispatchCase{40063, "deleteAllRows"},
                      DispatchCase{40001, "savePlaylistAs"}, DispatchCase{40015, "showPlaylistEditor"},
                      DispatchCase{40027, "playPause"}, DispatchCase{40098, "playStop"}, DispatchCase{40036, "stop"},
                      DispatchCase{40037, "previous"}, DispatchCase{40038, "next"}, DispatchCase{40074, "rewind"},
                      DispatchCase{40075, "fastForward"}, DispatchCase{40016, "cycleRepeat"},
                      DispatchCase{40054, "setRepeat(0)"}, DispatchCase{40055, "setRepeat(1)"},
                      DispatchCase{40056, "setRepeat(2)"}, DispatchCase{40017, "toggleShuffle"},
                      DispatchCase{122, "changeVolume(up)"}, DispatchCase{124, "changeVolume(down)"},
                      DispatchCase{40077, "lyricsCommand(40077)"}, DispatchCase{40101, "lyricsCommand(40101)"},
                      DispatchCase{40078, "lyricsCommand(40078)"}, DispatchCase{40097, "lyricsCommand(40097)"},
                      DispatchCase{40202, "lyricsCommand(40202)"}, DispatchCase{40196, "lyricsCommand(40196)"},
                      DispatchCase{40197, "lyricsCommand(40197)"}, DispatchCase{40223, "lyricsCommand(40223)"},
                      DispatchCase{40222, "lyricsCommand(40222)"}, DispatchCase{40203, "lyricsCommand(40203)"},
                      DispatchCase{40253, "lyricsCommand(40253)"}, DispatchCase{40198, "showMapping"},
                      DispatchCase{40003, "showAbout"}, DispatchCase{40199, "showPreferences"},
                      DispatchCase{40227, "showLyricsSetting"}, DispatchCase{40147, "showVolume"},
                      DispatchCase{40171, "showEqualizer"}, DispatchCase{40138, "showBassBoost"},
                      DispatchCase{40146, "showReverb"}, DispatchCase{40148, "showSurround"},
                      DispatchCase{40004, "quit"}, DispatchCase{1, "quit"}, DispatchCase{40034, "showWindow"},
                      DispatchCase{40224, "showSkinSetting"}, DispatchCase{40261, "showBookmarks"},
                      DispatchCase{20000, "openBookmark(0)"}, DispatchCase{20007, "openBookmark(7)"},
                      // Not (yet) in the table: their pages come later, or they are no command.
                      DispatchCase{0, nullptr}, DispatchCase{2, nullptr}, DispatchCase{-1, nullptr},
                      DispatchCase{123, nullptr}, DispatchCase{40073, nullptr}, DispatchCase{40254, nullptr},
                      DispatchCase{19999, nullptr}, DispatchCase{20008, nullptr}, DispatchCase{65535, nullptr}));

// Rows are joined into one string so that a single comparison covers order, ids and texts; the
// first row gives "40027=Play/Pause;". A row added, moved or renamed therefore needs the same
// change here.
TEST(MappableCommands, RowsInOrderAndOnlyTheyAreMappable) {
  const auto rows = commands::mappableCommands();
  ASSERT_EQ(rows.size(), 21u);
  std::string joined;
  for (const commands::CommandInfo& row : rows) {
    joined += std::to_string(row.id) + "=" + row.mappingText + ";";
    // The lookup by id has to agree with the list; the loop at the end checks the reverse with ids
    // that have no row.
    EXPECT_TRUE(commands::isMappable(row.id)) << row.id;
  }
  EXPECT_EQ(joined,
            "40027=Play/Pause;40098=Play/Stop;40036=Stop;40074=Rew;40075=FF;40037=Previous;40038=Next;"
            "40016=Repeat;40202=Lyrics Mode;40203=Mark A-B;40253=Mark Sentence;40223=Lyrics Forward 0.5s;"
            "40222=Lyrics Backward 0.5s;40254=Turn on/off Backlight;40018=Open File;40002=Add File;"
            "40015=Modify Playlist;40001=Save PlayList;122=Volume up;124=Volume down;40004=Exit;");
  // Menu-only commands send nothing from a key.
  for (int id : {1, 40034, 40054, 40017, 40077, 40196, 40198, 40003, 40051, 0})
    EXPECT_FALSE(commands::isMappable(id)) << id;
}

}  // namespace
}  // namespace cadenzo::ui
