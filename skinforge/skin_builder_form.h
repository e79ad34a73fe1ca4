// The skin builder's main window: a life-size preview of the player's main
// view built from the chosen bitmaps and colours, the controls that choose
// them, and opening and saving skin files.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <memory>

#include "skinfile/skin_builder_file.h"
#include "skinforge/image_list.h"
#include "skinforge/skin_builder_dialogs.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolBar;
class QToolButton;

namespace cadenzo::skinforge {

class ColorShape;
class PreviewImage;
class TKvLabel;

class TSkinBuilderForm : public QMainWindow {
  Q_OBJECT

 public:
  // dialogs answers the form's questions; null uses the standard dialogs.
  explicit TSkinBuilderForm(std::unique_ptr<SkinBuilderDialogs> dialogs = nullptr, QWidget* parent = nullptr);
  ~TSkinBuilderForm() override;

  void refreshPreview();

  // The skin as the controls hold it.
  skinfile::SkinDraft draft() const;
  // Reads a skin file into the controls and refreshes the preview.
  void openSkin(const QString& path);
  // Writes the skin file and copies the bitmaps beside it; false, with the
  // old file untouched, when it cannot be written.
  bool saveSkin(const QString& path);

  const QImage& previewPicture() const;
  int statusIndex() const { return statusIndex_; }

  // The menu items, for keyboard and tests.
  QAction* openAction() const { return openMenuitem_; }
  QAction* saveAction() const { return saveMenuitem_; }
  QAction* refreshAction() const { return refreshMenuitem_; }
  QAction* exitAction() const { return exitMenuitem_; }
  QAction* aboutAction() const { return aboutMenuitem_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void createPreview(QWidget* client);
  void createToolBars(QWidget* client);
  void createColorControls(QWidget* client);
  void createBitmapFields(QWidget* client);
  void createMenus();
  void updateToolButtonImages();
  void FormResize();

  void browseInto(QLineEdit* edit);
  void PlayToolButtonClick(int tag);
  void TvShapeMouseDown(QWidget* control);
  void TvLabelClick(TKvLabel* label);
  void OpenMenuitemClick();
  void SaveMenuitemClick();

  std::unique_ptr<SkinBuilderDialogs> dialogs_;
  int statusIndex_ = 0;

  PreviewImage* BackgroundImage;
  QListWidget* ListView;
  QLabel* TitleLabel;
  QLabel* InfoLabel;
  QLabel* HighlightLyrics;
  QLabel* NormalLyrics;

  QToolBar* PlayToobar;
  QToolBar* PlayOptToolBar;
  QToolButton* StatusButtons[6];  // Stop, Play, Pause, Next, Previous, A-B: tags 0..5
  QToolButton* RepeatAllToolButton;
  QToolButton* RepeatOneToolButton;
  QToolButton* ShuffleToolButton;

  ColorShape* TvShape;
  TKvLabel* TvLabel;
  ColorShape* LyricsShape;
  TKvLabel* HighLightLyricsLabel;
  TKvLabel* NormalLyricsLabel;
  QLabel* PeekAboveColorLabel;
  QLabel* PeekBelowColorLabel;
  QLabel* SeekLabel;
  QLabel* MarkLabel;
  QLabel* HighlightMarkLabel;
  QLabel* TitleColorLabel;
  QLabel* InfoColorlabel;

  QLineEdit* BackgroundPath;
  QLineEdit* StatusText;
  QLineEdit* NumberEdit;
  QLineEdit* RepeatEdit;
  QPushButton* BackgroundBrowseButton;
  QPushButton* StatusButton;
  QPushButton* NumberButton;
  QPushButton* RepeatButton;

  ImageList StatusImageList;
  ImageList NumberImageList;
  ImageList RepeatImageList;

  QAction* openMenuitem_;
  QAction* saveMenuitem_;
  QAction* refreshMenuitem_;
  QAction* exitMenuitem_;
  QAction* aboutMenuitem_;
};

}  // namespace cadenzo::skinforge
