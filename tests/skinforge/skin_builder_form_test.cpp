/*
 * Tests the skin builder form from its controls to the preview picture, the draft and the saved
 * skin, and ends with the about box. Most form tests load flat-coloured strips first, then click a
 * button or pick a colour and read single preview pixels, whose colour tells which cell or bar was
 * painted there. Dialog answers must be queued before the click that asks for them; an empty queue
 * means the user cancelled. The save tests also look at the files on disk, and one opens the
 * result in a second form.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <fstream>
#include <sstream>

#include "skinforge/about_box.h"
#include "skinforge/color_shape.h"
#include "skinforge/kv_label.h"
#include "skinforge/skin_builder_form.h"
#include "tests/skinforge/skin_builder_form_fixture.h"
#include "tests/support/test_home.h"

namespace cadenzo::skinforge {
namespace {

TEST_F(SkinBuilderFormTest, StartsWithTheBuiltInSkinAndTheSampleTexts) {
  EXPECT_EQ(form_->windowTitle(), "Cadenzo Skin Builder 1.0");
  const QImage builtin(QStringLiteral(":/skinforge/builtin-skin/background.bmp"));
  ASSERT_FALSE(builtin.isNull());
  EXPECT_EQ(form_->previewPicture().size(), builtin.size());
  // Away from the overlay the picture is the built-in background.
  EXPECT_EQ(at(100, 150), builtin.pixelColor(100, 150));
  // The built-in stop symbol is drawn at (5, 6): its middle is not magenta.
  EXPECT_NE(at(16, 17), QColor(Qt::magenta));
  // The sample point is the middle of the 23x23 symbol, (5 + 11, 6 + 11). Differing from the bare
  // background proves that something was drawn over it.
  EXPECT_NE(at(16, 17), builtin.pixelColor(16, 17));
  auto* list = child<QListWidget>("ListView");
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(0)->text(), "More Than I can Say");
  EXPECT_EQ(list->item(1)->text(), "I swear");
  EXPECT_EQ(child<QLabel>("InfoLabel")->text(), "128K Stereo");
  EXPECT_EQ(child<QLabel>("HighlightLyrics")->text(), "Wow-Wow");
  // The preview's children sit where the player puts them.
  const QPoint image = child<QWidget>("BackgroundImage")->pos();
  EXPECT_EQ(image, QPoint(32, 56));
  // The offsets are added to the image's own position because the widgets are compared in the same
  // coordinates as the image. The list therefore starts at (37, 121) and the lyrics at (37, 175).
  EXPECT_EQ(list->geometry(), QRect(image + QPoint(5, 65), QSize(167, 40)));
  EXPECT_EQ(child<QLabel>("NormalLyrics")->geometry(), QRect(image + QPoint(5, 119), QSize(167, 44)));
  EXPECT_EQ(child<QLabel>("TitleLabel")->pos(), image + QPoint(38, 25));
  EXPECT_EQ(child<QLabel>("InfoLabel")->pos(), image + QPoint(19, 48));
}

TEST_F(SkinBuilderFormTest, StartsWithThePlayersBuiltInColours) {
  // No control has been touched yet, so the draft must hold the defaults of SkinValues under each
  // key in the table.
  const skinfile::SkinDraft draft = form_->draft();
  for (const auto& c : kColorControls) {
    const skinfile::SkinColor builtin = skinfile::SkinValues().color(c.key);
    EXPECT_EQ(draft.colors[size_t(c.key)], builtin) << c.control;
  }
  // The preview's sample texts show them.
  EXPECT_EQ(child<QLabel>("InfoLabel")->palette().color(QPalette::WindowText), builtinColor(SkinColorKey::Info));
  EXPECT_EQ(child<QLabel>("TitleLabel")->palette().color(QPalette::WindowText), builtinColor(SkinColorKey::Title));
  EXPECT_EQ(child<QLabel>("NormalLyrics")->palette().color(QPalette::WindowText), builtinColor(SkinColorKey::Lyrics));
}

TEST_F(SkinBuilderFormTest, OpenAndSaveOfferCadenzoSkins) {
  form_->openAction()->trigger();  // the fake dialogs answer with no name
  form_->saveAction()->trigger();
  // The fake records a filter before it looks for an answer, so cancelled dialogs leave their
  // entries too: one from open, one from save.
  EXPECT_EQ(dialogs_->filters, QStringList({"Cadenzo Skin (*.osk)", "Cadenzo Skin (*.osk)"}));
}

TEST_F(SkinBuilderFormTest, StatusButtonsChooseTheStatusCell) {
  useFlatStrips();
  EXPECT_EQ(at(16, 17), statusColor(0));
  // Stop comes last because cell 0 is also the starting state; after the other buttons, its colour
  // shows that the click really switched back.
  const struct {
    const char* button;
    int cell;
  } cases[] = {{"PlayToolButton", 1}, {"PreviousToolButton", 4}, {"ABToolButton", 5}, {"StopToolButton", 0}};
  for (const auto& c : cases) {
    child<QToolButton>(c.button)->click();
    EXPECT_EQ(form_->statusIndex(), c.cell) << c.button;
    EXPECT_EQ(at(5 + 11, 6 + 11), statusColor(c.cell)) << c.button;
    // (27, 28) is the last pixel of a 23x23 cell placed at (5, 6), so this confirms that the cell
    // is drawn in full.
    EXPECT_EQ(at(5 + 22, 6 + 22), statusColor(c.cell)) << c.button;
    EXPECT_TRUE(child<QToolButton>(c.button)->isChecked());
  }
  // One status button is down at a time.
  EXPECT_FALSE(child<QToolButton>("PlayToolButton")->isChecked());
}

TEST_F(SkinBuilderFormTest, NumberCellsShowTrackAndTimeAtTheirPlaces) {
  useFlatStrips();
  // Each pair is the left edge of a cell in the preview and its index in the strip. Cells are 8
  // wide, so cell 10 at x 76 reaches to 83, but the next one starts at 80 and covers its right
  // half.
  const std::pair<int, int> cells[] = {{30, 5}, {38, 6}, {46, 7}, {60, 1}, {68, 2}, {76, 10}, {80, 4}, {88, 9}};
  for (const auto& [x, cell] : cells) {
    // Two points per cell: near the top left, and in the bottom row at x + 3. For cell 10 that is
    // column 79, the last one still visible.
    EXPECT_EQ(at(x + 1, 8 + 1), numberColor(cell)) << x;
    // The colon's right half lies under the next digit.
    EXPECT_EQ(at(x + 3, 8 + 11), numberColor(cell)) << x;
  }
  EXPECT_EQ(at(30, 7), kPlainBackground);
  // The last cell spans 88 to 95 and rows 8 to 19, so this is its final pixel and column 96 is
  // background again.
  EXPECT_EQ(at(95, 19), numberColor(9));
  EXPECT_EQ(at(96, 8), kPlainBackground);
}

TEST_F(SkinBuilderFormTest, RepeatAndShuffleCellsFollowTheButtons) {
  useFlatStrips();
  auto* all = child<QToolButton>("RepeatAllToolButton");
  auto* one = child<QToolButton>("RepeatOneToolButton");
  auto* shuffle = child<QToolButton>("ShuffleToolButton");
  // The repeat symbol is sampled at (110, 11) and the shuffle symbol at (110, 19); both places
  // start out empty.
  EXPECT_EQ(at(110, 11), kPlainBackground);
  EXPECT_EQ(at(110, 19), kPlainBackground);

  all->click();
  EXPECT_EQ(at(110, 11), repeatColor(0));
  one->click();  // the two repeat buttons are grouped
  EXPECT_FALSE(all->isChecked());
  EXPECT_EQ(at(110, 11), repeatColor(2));
  shuffle->click();
  // Shuffle is independent of the repeat pair, so pressing it leaves repeat-one down and adds cell
  // 1 below.
  EXPECT_TRUE(one->isChecked());
  EXPECT_EQ(at(110, 19), repeatColor(1));
  // Both repeat buttons may be up: the background file repaints, no symbol.
  one->click();
  shuffle->click();
  EXPECT_FALSE(all->isChecked());
  EXPECT_FALSE(one->isChecked());
  EXPECT_EQ(at(110, 11), kPlainBackground);
  EXPECT_EQ(at(110, 19), kPlainBackground);
}

TEST_F(SkinBuilderFormTest, WithoutABackgroundFileAnEarlierSymbolStays) {
  // Loads the repeat strip but no background file, unlike the test above. The second click
  // releases the button, yet the pixel keeps cell 0's (60, 0, 200), as there is no background file
  // to repaint from.
  browse("RepeatButton", writeBitmap("repeat.bmp", flatStrip({10, 7}, 3, repeatColor)));
  child<QToolButton>("RepeatAllToolButton")->click();
  EXPECT_EQ(at(110, 11), repeatColor(0));
  child<QToolButton>("RepeatAllToolButton")->click();
  EXPECT_FALSE(child<QToolButton>("RepeatAllToolButton")->isChecked());
  EXPECT_EQ(at(110, 11), repeatColor(0));
}

TEST_F(SkinBuilderFormTest, FiveBarsInTheirColours) {
  // The plain background makes the pixels just outside a bar predictable.
  useFlatStrips();
  chooseColorOf("PeekAboveColorLabel", QColor(1, 100, 1));
  chooseColorOf("PeekBelowColorLabel", QColor(2, 110, 2));
  chooseColorOf("SeekLabel", QColor(3, 120, 3));
  chooseColorOf("MarkLabel", QColor(4, 130, 4));
  chooseColorOf("HighlightMarkLabel", QColor(5, 140, 5));
  EXPECT_EQ(dialogs_->seeds.front(), builtinColor(SkinColorKey::PeekL));  // seeded with the label's colour
  // The points sit on and just past the edges of the bars. The upper peek bar runs from x 118 to
  // 147 in rows 10 and 11, the lower one to 157 in rows 13 and 14, with row 12 free between them.
  // The seek bar covers 31 to 142 in rows 38 to 40. The two mark bars lie on top of it, at 51 to
  // 80 and 81 to 100, so columns 50 and 101 show the seek colour.
  const struct {
    int x, y;
    QColor color;
  } pixels[] = {
      {118, 10, QColor(1, 100, 1)}, {147, 11, QColor(1, 100, 1)}, {148, 10, kPlainBackground},
      {118, 13, QColor(2, 110, 2)}, {157, 14, QColor(2, 110, 2)}, {158, 13, kPlainBackground},
      {118, 12, kPlainBackground},  {31, 38, QColor(3, 120, 3)},  {142, 40, QColor(3, 120, 3)},
      {143, 39, kPlainBackground},  {31, 41, kPlainBackground},   {81, 39, QColor(4, 130, 4)},
      {100, 40, QColor(4, 130, 4)}, {101, 40, QColor(3, 120, 3)}, {51, 38, QColor(5, 140, 5)},
      {80, 40, QColor(5, 140, 5)},  {50, 38, QColor(3, 120, 3)},
  };
  for (const auto& p : pixels) EXPECT_EQ(at(p.x, p.y), p.color) << p.x << "," << p.y;
}

TEST_F(SkinBuilderFormTest, ColourChoicesReachThePreviewAndACancelKeepsTheColour) {
  chooseColorOf("TvShape", QColor(10, 20, 30));
  chooseColorOf("TvLabel", QColor(40, 50, 60));
  chooseColorOf("LyricsShape", QColor(70, 80, 90));
  chooseColorOf("TitleColorLabel", QColor(1, 2, 3));
  chooseColorOf("InfoColorlabel", QColor(4, 5, 6));
  auto* list = child<QListWidget>("ListView");
  // The shape sets the list's background and the label its text; both must arrive in the palette
  // of the sample widget, not just in the swatch.
  EXPECT_EQ(list->palette().color(QPalette::Base), QColor(10, 20, 30));
  EXPECT_EQ(list->palette().color(QPalette::Text), QColor(40, 50, 60));
  EXPECT_EQ(child<QLabel>("NormalLyrics")->palette().color(QPalette::Window), QColor(70, 80, 90));
  EXPECT_EQ(child<QLabel>("TitleLabel")->palette().color(QPalette::WindowText), QColor(1, 2, 3));
  EXPECT_EQ(child<QLabel>("InfoLabel")->palette().color(QPalette::WindowText), QColor(4, 5, 6));

  QTest::mousePress(child<QWidget>("TvShape"), Qt::LeftButton);  // no answer queued: cancelled
  EXPECT_EQ(child<ColorShape>("TvShape")->brushColor(), QColor(10, 20, 30));
  // A click on a swatch label opens one colour dialog, not the shape's too.
  EXPECT_EQ(dialogs_->seeds.size(), 6u);
}

TEST_F(SkinBuilderFormTest, ASwatchPickedWhileHoveredShowsInThePreviewAtOnce) {
  auto* label = child<TKvLabel>("HighLightLyricsLabel");
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(label, &enter);
  // Guards the rest of the test: unless the hover colour is showing, the seed check below could
  // not tell the resting colour from the displayed one.
  ASSERT_EQ(label->fontColor(), QColor(Qt::blue));  // the hover colour
  dialogs_->colors.push_back(QColor(0, 150, 0));
  QTest::mouseClick(label, Qt::LeftButton);
  EXPECT_EQ(dialogs_->seeds.back(), builtinColor(SkinColorKey::LyricsHighLight));  // seeded with the resting colour
  EXPECT_EQ(child<QLabel>("HighlightLyrics")->palette().color(QPalette::WindowText), QColor(0, 150, 0));
  // The pick changes the resting colour, so the swatch itself stays blue under the pointer while
  // the preview already shows the new colour. Leaving then reveals (0, 150, 0) on the swatch.
  EXPECT_EQ(label->fontColor(), QColor(Qt::blue));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(label, &leave);
  EXPECT_EQ(label->fontColor(), QColor(0, 150, 0));
  EXPECT_EQ(form_->draft().colors[size_t(SkinColorKey::LyricsHighLight)], skinfile::makeSkinColor(0, 150, 0));
}

TEST_F(SkinBuilderFormTest, AMissingFileKeepsThePreviousPicture) {
  useFlatStrips();
  // Moves away from the initial cell 0, so a status picture that was reset would show as a change.
  child<QToolButton>("PlayToolButton")->click();
  ASSERT_EQ(at(100, 150), kPlainBackground);
  ASSERT_EQ(at(16, 17), statusColor(1));
  browse("BackgroundBrowseButton", folder_ + "/gone.bmp");
  browse("StatusButton", folder_ + "/gone-too.bmp");
  // The path field takes the new name even though the file can't be loaded; just the picture stays
  // as it was.
  EXPECT_EQ(child<QLineEdit>("BackgroundPath")->text(), folder_ + "/gone.bmp");
  EXPECT_EQ(at(100, 150), kPlainBackground);
  EXPECT_EQ(at(16, 17), statusColor(1));
  // Not a bitmap at all: the same.
  QFile junk(folder_ + "/junk.bmp");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // Begins with the BM signature of a real bitmap, so the file gets past a check of the first two
  // bytes and has to fail on the content after them.
  junk.write("BM not really a bitmap");
  // Closing flushes the text to disk before the form reads the file.
  junk.close();
  browse("StatusButton", junk.fileName());
  EXPECT_EQ(at(16, 17), statusColor(1));
}

TEST_F(SkinBuilderFormTest, ABlackTopLeftPixelMakesBlackTransparent) {
  useFlatStrips();
  QImage status = flatStrip({23, 23}, 6, statusColor);
  // Replaces the strip's usual corner colour, so the mask colour becomes black.
  status.setPixelColor(0, 0, Qt::black);
  // The temporary painter ends with this statement, so the image is complete before it is written.
  // The square covers 5 to 8 in both directions within cell 1.
  QPainter(&status).fillRect(23 + 5, 5, 4, 4, Qt::black);  // inside cell 1
  browse("StatusButton", writeBitmap("black.bmp", status));
  child<QToolButton>("PlayToolButton")->click();
  // Cell position (6, 6) lies inside the black square, so the background shows through; (12, 12)
  // lies outside and keeps the cell's colour.
  EXPECT_EQ(at(5 + 6, 6 + 6), kPlainBackground);
  EXPECT_EQ(at(5 + 12, 6 + 12), statusColor(1));
}

// Returns the text before the first equals sign of each line, in file order and with repeats kept;
// lines without the sign are skipped. Comparing the whole list therefore catches missing, extra,
// repeated and reordered keys.
std::vector<std::string> keysOf(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> keys;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
  }
  return keys;
}

TEST_F(SkinBuilderFormTest, SaveThenOpenRoundTrip) {
  const QString out = saveColouredSkin();
  EXPECT_EQ(dialogs_->filters.back(), "Cadenzo Skin (*.osk)");
  EXPECT_EQ(dialogs_->saveSuffix, "osk");
  EXPECT_TRUE(dialogs_->errors.isEmpty());

  const std::string skinPath = (out + "/mine.osk").toStdString();
  // The order counts: twelve colours first, then the four bitmaps.
  const std::vector<std::string> expectedKeys = {
      "PeekColorL",        "PeekColorR", "LyricsHighLightColor", "LyricsColor", "PlaylistBackColor",
      "PlaylistTextColor", "SeekColor",  "BMarkBackColor",       "BMarkColor",  "TitleColor",
      "DispColor",         "InfoColor",  "Background176x220",    "Status",      "Number",
      "PlayOption"};
  EXPECT_EQ(keysOf(skinPath), expectedKeys);
  // The strips were written to the form's own folder, so finding them here shows that saving
  // copied them beside the skin.
  for (const char* name : {"plain.bmp", "status.bmp", "number.bmp", "repeat.bmp"})
    EXPECT_TRUE(QFile::exists(out + "/" + name)) << name;

  // A fresh form opens it: the same colours, the bitmap fields point beside the skin.
  auto dialogs = std::make_unique<FakeDialogs>();
  // Queued before the dialogs move into the form, as this test keeps no pointer to them.
  dialogs->openFiles.push_back(out + "/mine.osk");
  TSkinBuilderForm reopened(std::move(dialogs));
  reopened.openAction()->trigger();
  const skinfile::SkinDraft draft = reopened.draft();
  for (const auto& c : kColorControls)
    EXPECT_EQ(draft.colors[size_t(c.key)], skinfile::makeSkinColor(c.color.red(), c.color.green(), c.color.blue()))
        << c.control;
  EXPECT_EQ(draft.backgroundPath, (out + "/plain.bmp").toStdString());
  EXPECT_EQ(draft.statusPath, (out + "/status.bmp").toStdString());
  EXPECT_EQ(draft.numberPath, (out + "/number.bmp").toStdString());
  EXPECT_EQ(draft.playOptionPath, (out + "/repeat.bmp").toStdString());
  // The preview is checked as well as the draft: one pixel of the loaded background, and the left
  // end of the seek bar in its saved colour.
  EXPECT_EQ(reopened.previewPicture().pixelColor(100, 150), kPlainBackground);
  EXPECT_EQ(reopened.previewPicture().pixelColor(31, 38), QColor(17, 7, 7));
}
TEST_F(SkinBuilderFormTest, CancellingSaveWritesNothing) {
  // Gives the form a complete skin, so an empty folder afterwards is due to the cancel and not to
  // a lack of content.
  useFlatStrips();
  const QString out = QString::fromStdString(test::freshFolder("cancelled"));
  form_->saveAction()->trigger();  // the fake dialog answers with no name
  EXPECT_TRUE(QDir(out).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  EXPECT_TRUE(dialogs_->errors.isEmpty());
  // Nor may a skin appear next to the source bitmaps under a name taken from one of them.
  EXPECT_FALSE(QFile::exists(folder_ + "/status.osk"));
}

TEST_F(SkinBuilderFormTest, ASaveThatCannotBeWrittenIsReported) {
  // The parent folder does not exist, so the skin file can't be created there. The form must show
  // a single error.
  dialogs_->saveFiles.push_back(folder_ + "/no-such-folder/skin.osk");
  form_->saveAction()->trigger();
  EXPECT_EQ(dialogs_->errors.size(), 1);
}

TEST_F(SkinBuilderFormTest, MenusAndTheirShortcuts) {
  EXPECT_EQ(form_->openAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(form_->saveAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  EXPECT_EQ(form_->refreshAction()->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(form_->exitAction()->text(), "&Exit");
  form_->aboutAction()->trigger();
  EXPECT_EQ(dialogs_->abouts, 1);
  // An empty name is queued, which the fake hands back just as it does for an empty queue. The
  // dialog was still opened, so its filter is on record.
  browse("NumberButton", QString());  // cancelled browse: the field stays empty
  EXPECT_EQ(dialogs_->filters.back(), "Bitmap(*.bmp)");
  EXPECT_TRUE(child<QLineEdit>("NumberEdit")->text().isEmpty());
}

TEST(AboutBox, NameAndTheLinkToTheMakersPage) {
  TAboutBox box;
  EXPECT_EQ(box.windowTitle(), "About");
  EXPECT_EQ(box.size(), QSize(244, 153));
  auto* product = box.findChild<QLabel*>(QStringLiteral("ProductName"));
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(product->text(), "Cadenzo Skin Builder ");
  ASSERT_NE(box.link(), nullptr);
  EXPECT_TRUE(box.link()->linkType());
  EXPECT_EQ(box.link()->text(), makerWebAddress());
  EXPECT_TRUE(makerWebAddress().startsWith("https://"));
  auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
  // click() works on a button whose window was never shown, so no event loop is needed. The result
  // of 1 equals QDialog::Accepted.
  ok->click();
  EXPECT_EQ(box.result(), 1);
}

}  // namespace
}  // namespace cadenzo::skinforge
