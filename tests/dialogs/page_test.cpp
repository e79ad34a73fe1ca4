/*
 * Runs a page as a modal dialog: exec hands the page to its host, blocks in an event loop and
 * returns the number given to finish. Since exec blocks, each test that needs input queues a
 * zero-delay timer first, and the key or soft key arrives once the loop is turning.
 */
#include "dialogs/page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <vector>

#include "dialogs/phone_menu.h"

namespace cadenzo::dialogs {
namespace {

// Shows and hides go into one list, so a test can check their order as well as their number.
class RecordingHost : public PageHost {
 public:
  void showPage(Page* page) override { events.push_back("show " + page->title().toStdString()); }
  void hidePage(Page* page) override { events.push_back("hide " + page->title().toStdString()); }
  std::vector<std::string> events;
};

TEST(Page, ExecRunsUntilFinishAndReturnsItsResult) {
  Page page("Mapping");
  RecordingHost host;
  int pressed = 0;
  page.setSoftKeys({"Done", nullptr,
                    [&] {
                      ++pressed;
                      page.finish(1);
                    }},
                   {"Reset", nullptr, nullptr});
  QTimer::singleShot(0, [&] { Page::press(page.leftSoftKey()); });
  EXPECT_EQ(page.exec(&host), 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(host.events, (std::vector<std::string>{"show Mapping", "hide Mapping"}));
  EXPECT_TRUE(page.isFinished());
}

TEST(Page, BackCancelsAndAFinishedPageReturnsAtOnce) {
  for (int key : {Qt::Key_Escape, Qt::Key_Backspace}) {
    Page page("Open");
    QTimer::singleShot(0, [&] {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(&page, &press);
    });
    // A null host is accepted: the page still runs its loop, and either key ends it with 0, the
    // cancel result.
    EXPECT_EQ(page.exec(nullptr), 0) << key;
    EXPECT_FALSE(page.isVisible());
  }
  Page done("About");
  done.finish(1);
  done.finish(0);  // only the first result counts
  RecordingHost host;
  EXPECT_EQ(done.exec(&host), 1);
  EXPECT_TRUE(host.events.empty()) << "a page finished before exec is never shown";
}

TEST(Page, ASoftKeyWithAMenuRunsNoAction) {
  int ran = 0;
  PhoneMenu menu;
  // The key carries both a menu and an action; the menu wins and the action stays unrun.
  const SoftKey key{"Option", &menu, [&] { ++ran; }};
  Page::press(key);
  EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace cadenzo::dialogs
