// The skin builder form with fake file and colour dialogs, for the skin
// builder's tests and the tests that hand its skins to the player.
#pragma once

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
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "skinfile/skin_format.h"
#include "skinforge/color_shape.h"
#include "skinforge/kv_label.h"
#include "skinforge/skin_builder_form.h"
#include "tests/support/test_home.h"

namespace cadenzo::skinforge {
namespace {

using skinfile::SkinColorKey;

// Stands in for the user: tests queue answers before triggering an action, and the form's requests
// are recorded for later checks. An empty queue answers like a cancelled dialog, with nullopt for
// a colour and an empty name for a file.
class FakeDialogs : public SkinBuilderDialogs {
 public:
  std::optional<QColor> chooseColor(QWidget*, const QColor& initial) override {
    // Recorded before the queue is looked at, so a cancelled colour dialog still counts as one
    // that was opened.
    seeds.push_back(initial);
    if (colors.empty()) return std::nullopt;
    // Copied before pop_front, which destroys the front element.
    const std::optional<QColor> answer = colors.front();
    colors.pop_front();
    return answer;
  }
  QString chooseOpenFile(QWidget*, const QString& filter) override {
    filters.push_back(filter);
    return take(openFiles);
  }
  QString chooseSaveFile(QWidget*, const QString& filter, const QString& suffix) override {
    filters.push_back(filter);
    saveSuffix = suffix;
    return take(saveFiles);
  }
  void showError(QWidget*, const QString& text) override { errors.push_back(text); }
  void showAbout(QWidget*) override { ++abouts; }

  std::deque<std::optional<QColor>> colors;
  std::deque<QString> openFiles, saveFiles;
  std::vector<QColor> seeds;
  // Open and save requests share the one filter list, in call order.
  QStringList filters, errors;
  QString saveSuffix;
  int abouts = 0;

 private:
  static QString take(std::deque<QString>& queue) {
    if (queue.empty()) return {};
    QString answer = queue.front();
    queue.pop_front();
    return answer;
  }
};

// Cells of distinct flat colours; pixel (0, 0) holds a colour of its own,
// which the builder takes as the transparent one.
QImage flatStrip(QSize cell, int cells, const std::function<QColor(int)>& colorOf) {
  QImage image(cell.width() * cells, cell.height(), QImage::Format_RGB32);
  QPainter p(&image);
  for (int i = 0; i < cells; ++i) p.fillRect(i * cell.width(), 0, cell.width(), cell.height(), colorOf(i));
  p.end();
  // Lies in cell 0 and differs from the flat colours below, so masking it leaves the rest of the
  // strip opaque.
  image.setPixelColor(0, 0, QColor(1, 2, 3));
  return image;
}
// The helpers give neighbouring cells clearly different colours, so one pixel tells which cell was
// drawn: status cell 4 is (0, 200, 140), number cell 10 is (200, 210, 0) and repeat cell 2 is
// (180, 0, 200).
QColor statusColor(int cell) { return QColor(0, 200, 20 + cell * 30); }
QColor numberColor(int cell) { return QColor(200, 10 + cell * 20, 0); }
QColor repeatColor(int cell) { return QColor(60 + cell * 60, 0, 200); }
const QColor kPlainBackground(30, 40, 50);

// The player's built-in colour for key.
inline QColor builtinColor(SkinColorKey key) {
  const skinfile::SkinColor color = skinfile::SkinValues().color(key);
  // Red sits in the lowest byte: 0x030201 becomes (1, 2, 3).
  return QColor(color & 0xff, color >> 8 & 0xff, color >> 16 & 0xff);
}

// Every colour control with a colour of its own, and which key it writes.
const struct {
  // The red parts run from 11 to 22 without a repeat, so a colour written under the wrong key
  // shows up as a mismatch.
  const char* control;
  SkinColorKey key;
  QColor color;
} kColorControls[] = {
    {"PeekAboveColorLabel", SkinColorKey::PeekL, QColor(11, 1, 1)},
    {"PeekBelowColorLabel", SkinColorKey::PeekR, QColor(12, 2, 2)},
    {"HighLightLyricsLabel", SkinColorKey::LyricsHighLight, QColor(13, 3, 3)},
    {"NormalLyricsLabel", SkinColorKey::Lyrics, QColor(14, 4, 4)},
    {"TvShape", SkinColorKey::PlaylistBack, QColor(15, 5, 5)},
    {"TvLabel", SkinColorKey::PlaylistText, QColor(16, 6, 6)},
    {"SeekLabel", SkinColorKey::Seek, QColor(17, 7, 7)},
    {"MarkLabel", SkinColorKey::BMarkBack, QColor(18, 8, 8)},
    {"HighlightMarkLabel", SkinColorKey::BMark, QColor(19, 9, 9)},
    {"TitleColorLabel", SkinColorKey::Title, QColor(20, 10, 10)},
    {"LyricsShape", SkinColorKey::Disp, QColor(21, 11, 11)},
    {"InfoColorlabel", SkinColorKey::Info, QColor(22, 12, 255)},
};

// Gives each test a form of its own, a fresh folder for its bitmaps and a way to operate the
// controls by object name, as a user would.
class SkinBuilderFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = QString::fromStdString(test::freshFolder("form"));
    auto dialogs = std::make_unique<FakeDialogs>();
    // The raw pointer is taken before ownership moves into the form; it is good for as long as
    // form_ lives.
    dialogs_ = dialogs.get();
    form_ = std::make_unique<TSkinBuilderForm>(std::move(dialogs));
  }

  QString writeBitmap(const QString& name, const QImage& image) {
    const QString path = folder_ + "/" + name;
    EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
    return path;
  }
  template <typename T>
  T* child(const char* name) {
    T* found = form_->findChild<T*>(QString::fromLatin1(name));
    // A non-fatal check, since ASSERT macros can't be used in a function that returns a value. A
    // wrong name is reported and null is returned.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Browse: the fake file dialog answers with path.
  void browse(const char* button, const QString& path) {
    dialogs_->openFiles.push_back(path);
    child<QPushButton>(button)->click();
  }
  void chooseColorOf(const char* control, const QColor& color) {
    // The answer has to be queued first, because the dialog is asked while the mouse event is
    // being handled.
    dialogs_->colors.push_back(color);
    QWidget* widget = child<QWidget>(control);
    // Labels get a full press and release, while other controls such as the shapes get just the
    // press.
    if (auto* label = qobject_cast<TKvLabel*>(widget)) {
      QTest::mouseClick(label, Qt::LeftButton);
    } else {
      QTest::mousePress(widget, Qt::LeftButton);
    }
  }
  QColor at(int x, int y) const { return form_->previewPicture().pixelColor(x, y); }
  void useFlatStrips() {
    // Goes through the browse buttons rather than setting pictures directly, so the form also
    // learns the paths that a later save needs. The strips measure 138x23, 88x12 and 30x7 pixels.
    browse("BackgroundBrowseButton", writeBitmap("plain.bmp", [] {
             QImage image(176, 180, QImage::Format_RGB32);
             image.fill(kPlainBackground);
             return image;
           }()));
    browse("StatusButton", writeBitmap("status.bmp", flatStrip({23, 23}, 6, statusColor)));
    browse("NumberButton", writeBitmap("number.bmp", flatStrip({8, 12}, 11, numberColor)));
    browse("RepeatButton", writeBitmap("repeat.bmp", flatStrip({10, 7}, 3, repeatColor)));
  }

  // Flat strips and a colour of its own for every control, saved through the
  // form as mine.osk in a fresh folder; returns the folder.
  QString saveColouredSkin() {
    useFlatStrips();
    for (const auto& c : kColorControls) chooseColorOf(c.control, c.color);
    // A different folder from folder_, so bitmaps found here were put there by the save.
    const QString out = QString::fromStdString(test::freshFolder("saved"));
    dialogs_->saveFiles.push_back(out + "/mine.osk");
    form_->saveAction()->trigger();
    return out;
  }

  QString folder_;
  FakeDialogs* dialogs_ = nullptr;
  std::unique_ptr<TSkinBuilderForm> form_;
};

}  // namespace
}  // namespace cadenzo::skinforge
