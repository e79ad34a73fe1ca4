// The phone-shaped top-level window: a 13-pixel title strip, the main view
// and the 26-pixel soft-key bar, W × H logical pixels drawn at an integer
// zoom. Full-window pages (dialogs::Page) cover the main view and lend the
// title strip their title and the soft-key bar their soft keys; a soft key's
// menu opens inside the window, above the bar.
// User-interface thread only.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

#include "dialogs/page.h"
#include "dialogs/phone_menu_view.h"

namespace cadenzo::ui {

class ZoomedCanvas;

inline constexpr int kTitleStripHeight = 13;
inline constexpr int kSoftKeyBarHeight = 26;

class PhoneWindow : public QWidget, public dialogs::PageHost {
 public:
  // screen: the logical screen W × H; zoom at least 1.
  PhoneWindow(QSize screen, int zoom, QWidget* parent = nullptr);
  ~PhoneWindow() override;

  QSize screenSize() const { return screen_; }
  int zoom() const { return zoom_; }
  // W × (H − 26 − 13) at (0, 13), in the window's logical pixels.
  QRect mainViewRect() const;
  ZoomedCanvas* mainView() const { return mainView_; }

  // The soft keys shown while no page is up.
  void setMainSoftKeys(dialogs::SoftKey left, dialogs::SoftKey right);
  // The soft keys shown now: the top page's, else the main ones.
  const dialogs::SoftKey& softKey(bool right) const;
  // Opens the soft key's menu above the bar, or runs its action (F1 / F2, a
  // click). With a menu open it closes the menu first; the key that opened
  // the menu does nothing more.
  void pressSoftKey(bool right);
  dialogs::PhoneMenuView* menuView() const { return menuView_; }

  // PageHost: pages stack; the top one is shown over the main view.
  void showPage(dialogs::Page* page) override;
  void hidePage(dialogs::Page* page) override;
  dialogs::Page* topPage() const { return pages_.empty() ? nullptr : pages_.back().page; }
  bool pageUp() const { return !pages_.empty(); }
  // After a page came or went.
  std::function<void()> onPagesChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct ShownPage {
    dialogs::Page* page;
    QWidget* parent;  // given back when the page goes
  };
  QRect softKeyRect(bool right) const;  // logical
  void repaintStrips();

  QSize screen_;
  int zoom_;
  ZoomedCanvas* mainView_;            // child
  dialogs::PhoneMenuView* menuView_;  // child, over everything above the bar
  dialogs::SoftKey mainLeft_, mainRight_;
  std::vector<ShownPage> pages_;
};

}  // namespace cadenzo::ui
