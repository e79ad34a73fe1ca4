// A full-window page over the player's main view: every dialog of the player
// is one, modal and the size of the logical screen, with its own two soft keys
// as on the phone. The phone window shows the page, draws its title in the
// title strip and its soft keys in the soft-key bar.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QEventLoop;

namespace cadenzo::dialogs {

class PhoneMenu;

// One soft key: a text, and either a menu it opens or an action it runs.
struct SoftKey {
  QString text;                  // empty: the key does nothing
  PhoneMenu* menu = nullptr;     // not owned; usually a child of the page
  std::function<void()> action;  // used when there is no menu
};

class Page;

// The page font's height in logical pixels; the host scales it by its zoom.
inline constexpr int kPageFontPx = 12;

// Where pages appear. The phone window implements it; without a host a page
// shows as a window of its own (tests).
class PageHost {
 public:
  virtual ~PageHost() = default;
  virtual void showPage(Page* page) = 0;
  virtual void hidePage(Page* page) = 0;
};

class Page : public QWidget {
  Q_OBJECT

 public:
  explicit Page(const QString& title, QWidget* parent = nullptr);
  ~Page() override;

  QString title() const { return title_; }
  const SoftKey& leftSoftKey() const { return left_; }
  const SoftKey& rightSoftKey() const { return right_; }
  void setSoftKeys(SoftKey left, SoftKey right);

  // Contents are laid out in logical pixels of the phone's screen and drawn
  // at the host's zoom: the font becomes kPageFontPx × zoom and every size
  // of the page's own goes through scaled(). 1 until a host sets it.
  void setZoom(int zoom);
  int zoom() const { return zoom_; }
  int scaled(int logicalPixels) const { return logicalPixels * zoom_; }
  // The phone's logical screen, set by the host: on a 240 × 320 screen a
  // line runs across the page 24 pixels below its top, under the title line.
  void setScreenSize(QSize screen);
  QSize screenSize() const { return screen_; }

  // Shows the page through host (may be null) and runs a local event loop
  // until finish(); returns finish's result.
  int exec(PageHost* host);
  // Ends exec() with result; also usable before exec() starts (returns at once).
  void finish(int result);
  bool isFinished() const { return finished_; }

  // What the soft-key bar calls when a soft key is pressed without a menu.
  static void press(const SoftKey& key);

 signals:
  void softKeysChanged();
  void finishedWith(int result);

 protected:
  // Back (Escape or Backspace) reached the page; the default cancels (0).
  virtual void backPressed();
  // After setZoom: a page with sizes of its own sets them anew.
  virtual void zoomChanged() {}
  // A check box at the page's zoom: its square grows with the text, and the
  // focus shows as a black frame. Call from zoomChanged.
  void fitCheckBox(QCheckBox& box) const;
  // A page's title line: the highlight colour, no background of its own.
  static void styleTitleLine(QLabel& label);
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  SoftKey left_, right_;
  int zoom_ = 1;
  QSize screen_;
  QEventLoop* loop_ = nullptr;  // while exec() runs
  bool finished_ = false;
  int result_ = 0;
};

}  // namespace cadenzo::dialogs
