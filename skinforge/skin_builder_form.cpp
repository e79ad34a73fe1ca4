/*
 * Runs the skin builder's main window, whose controls are themselves the skin being edited:
 * colours live in label palettes, swatch fonts and shape fills, bitmap paths in line edits. User
 * actions change a control and then call refreshPreview(), which reloads the bitmaps, paints the
 * overlay into the preview picture and recolours the sample widgets. Saving gathers the controls
 * into a SkinDraft through draft(), and openSkin() spreads a draft back over them. Questions to
 * the user go through dialogs_. The constructor has to create all controls before the first
 * refresh, which reads nearly all of them.
 */
#include "skinforge/skin_builder_form.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include "skinforge/builtin_pictures.h"
#include "skinforge/color_shape.h"
#include "skinforge/kv_label.h"
#include "skinforge/picture_file.h"
#include "skinforge/preview_image.h"
#include "skinforge/preview_overlay.h"
#include "skinforge/skin_builder_dialogs.h"

namespace cadenzo::skinforge {
namespace {

using skinfile::SkinColorKey;

// The controls are placed by fixed pixels within this area; the lowest row of createBitmapFields()
// ends at 355 of the 365.
constexpr int kClientWidth = 470;
constexpr int kClientHeight = 365;
const QString kSkinFilter = QStringLiteral("Cadenzo Skin (*.osk)");
const QString kBitmapFilter = QStringLiteral("Bitmap(*.bmp)");

// Red is in the lowest byte, then green, then blue, so 0x800000 becomes QColor(0, 0, 128).
QColor toQColor(skinfile::SkinColor color) { return QColor(color & 0xff, color >> 8 & 0xff, color >> 16 & 0xff); }
skinfile::SkinColor toSkinColor(const QColor& color) {
  return skinfile::makeSkinColor(color.red(), color.green(), color.blue());
}

// The colour the player's built-in skin gives key: what a skin saved without
// a change looks like there.
QColor builtinColor(SkinColorKey key) { return toQColor(skinfile::SkinValues().color(key)); }

// Skin files are handled with std::string paths in the encoding Qt uses for local file names;
// fromNativePath() is the way back.
std::string toNativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString fromNativePath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The Window role of a colour label's palette is the only place where its chosen colour is kept,
// so reading and writing it must use the same role.
QColor labelBackground(const QLabel* label) { return label->palette().color(QPalette::Window); }
void setLabelBackground(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::Window, color);
  label->setPalette(p);
}
// The role decides what changes: WindowText for a label's text, Text for a list's text, and Base
// for a list's background.
void setTextColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette p = widget->palette();
  p.setColor(role, color);
  widget->setPalette(p);
}

// The colour a swatch label stands for: while the pointer is over it, its
// font shows the hover colour and the chosen one waits in OldColor.
QColor restingColor(const TKvLabel* label) { return label->hovered() ? label->oldColor() : label->fontColor(); }
// During a hover only the saved colour changes, and the label's leaveEvent() shows it later.
// Setting the font at once would replace the hover colour under the pointer.
void setRestingColor(TKvLabel* label, const QColor& color) {
  label->setOldColor(color);
  if (!label->hovered()) label->setFontColor(color);
}

}  // namespace

// A caller may pass its own dialogs, which the form then owns; null selects the standard ones.
TSkinBuilderForm::TSkinBuilderForm(std::unique_ptr<SkinBuilderDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(dialogs ? std::move(dialogs) : std::make_unique<StandardSkinBuilderDialogs>()),
      StatusImageList({skinfile::kStatusCellWidth, skinfile::kStatusCellHeight}),
      NumberImageList({skinfile::kNumberCellWidth, skinfile::kNumberCellHeight}),
      RepeatImageList({skinfile::kPlayOptionCellWidth, skinfile::kPlayOptionCellHeight}) {
  setObjectName(QStringLiteral("SkinBuilderForm"));
  setWindowTitle(QStringLiteral("Cadenzo Skin Builder 1.0"));
  setWindowIcon(programIcon());
  // Set before any child exists; createColorControls() also copies this font for its swatches.
  QFont formFont(QStringLiteral("MS Sans Serif"));
  formFont.setPixelSize(11);
  setFont(formFont);

  // The built-in strips, so the preview works before any file is chosen.
  StatusImageList.addMasked(builtinStatusStrip(), Qt::magenta);
  // The built-in strips use magenta as their transparent colour, whereas a strip loaded from a
  // file uses its own top-left pixel.
  NumberImageList.addMasked(builtinNumberStrip(), Qt::magenta);
  RepeatImageList.addMasked(builtinRepeatStrip(), Qt::magenta);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("Client"));
  client->setFixedSize(kClientWidth, kClientHeight);
  setCentralWidget(client);
  createPreview(client);
  createToolBars(client);
  createColorControls(client);
  createBitmapFields(client);
  createMenus();

  // FormCreate.
  FormResize();
  // The path fields are still empty, so this call loads no file. It paints the overlay on the
  // built-in background and gives the tool buttons their first icons.
  refreshPreview();
}

// Defined where SkinBuilderDialogs is a complete type, as a std::unique_ptr needs that to delete
// its object.
TSkinBuilderForm::~TSkinBuilderForm() = default;

// The sample list and labels are siblings of the picture, not its children. They get their places
// and their stacking above it in FormResize().
void TSkinBuilderForm::createPreview(QWidget* client) {
  BackgroundImage = new PreviewImage(client);
  BackgroundImage->setObjectName(QStringLiteral("BackgroundImage"));
  BackgroundImage->setGeometry(32, 56, 178, 180);
  BackgroundImage->setPicture(builtinBackground());

  ListView = new QListWidget(client);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->addItems({QStringLiteral("More Than I can Say"), QStringLiteral("I swear")});
  ListView->setFrameShape(QFrame::NoFrame);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView->setAutoFillBackground(true);

  // Title and info text let the skin's picture show through, while the lyrics labels fill
  // themselves with the display colour that refreshPreview() sets.
  const auto makeLabel = [client](const char* name, const QString& text, bool transparent) {
    auto* label = new QLabel(text, client);
    label->setObjectName(QString::fromLatin1(name));
    label->setAutoFillBackground(!transparent);
    return label;
  };
  TitleLabel = makeLabel("TitleLabel", QStringLiteral("More Than I can Say"), true);
  InfoLabel = makeLabel("InfoLabel", QStringLiteral("128K Stereo"), true);
  HighlightLyrics = makeLabel("HighlightLyrics", QStringLiteral("Wow-Wow"), false);
  NormalLyrics = makeLabel("NormalLyrics", QStringLiteral("More Than I can Say"), false);
  HighlightLyrics->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  NormalLyrics->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
}

// The bars are plain children of the client widget with fixed geometry, not docked in the main
// window's tool bar areas.
void TSkinBuilderForm::createToolBars(QWidget* client) {
  PlayToobar = new QToolBar(client);
  PlayToobar->setObjectName(QStringLiteral("PlayToobar"));
  PlayToobar->setGeometry(0, 0, kClientWidth, 35);
  PlayToobar->setMovable(false);
  PlayToobar->setIconSize(StatusImageList.cellSize());
  auto* statusGroup = new QButtonGroup(this);
  statusGroup->setExclusive(true);
  const char* const names[] = {"StopToolButton", "PlayToolButton",     "PauseToolButton",
                               "NextToolButton", "PreviousToolButton", "ABToolButton"};
  const char* const tips[] = {"Stop", "Play", "Pause", "Next", "Previous", "A-B"};
  // The tag is at once the button's index, its cell in the status strip and the value
  // PlayToolButtonClick() stores, so the order of names and tips must match the order of cells in
  // the strip.
  for (int tag = 0; tag < 6; ++tag) {
    auto* button = new QToolButton(PlayToobar);
    button->setObjectName(QString::fromLatin1(names[tag]));
    button->setToolTip(QString::fromLatin1(tips[tag]));
    button->setCheckable(true);
    button->setFixedSize(30, 29);
    button->setIconSize(StatusImageList.cellSize());
    PlayToobar->addWidget(button);
    statusGroup->addButton(button, tag);
    StatusButtons[tag] = button;
    connect(button, &QToolButton::clicked, this, [this, tag] { PlayToolButtonClick(tag); });
  }
  // setChecked() doesn't emit clicked, so no refresh runs here while the colour controls are still
  // missing.
  StatusButtons[0]->setChecked(true);

  PlayOptToolBar = new QToolBar(client);
  PlayOptToolBar->setObjectName(QStringLiteral("PlayOptToolBar"));
  PlayOptToolBar->setGeometry(0, 35, kClientWidth, 20);
  PlayOptToolBar->setMovable(false);
  PlayOptToolBar->setIconSize(RepeatImageList.cellSize());
  const auto makeOption = [this](const char* name, const char* tip) {
    auto* button = new QToolButton(PlayOptToolBar);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(tip));
    button->setCheckable(true);
    button->setFixedSize(17, 13);
    button->setIconSize(RepeatImageList.cellSize());
    PlayOptToolBar->addWidget(button);
    return button;
  };
  RepeatAllToolButton = makeOption("RepeatAllToolButton", "Repeat All");
  RepeatOneToolButton = makeOption("RepeatOneToolButton", "Repeat One");
  PlayOptToolBar->addSeparator();
  ShuffleToolButton = makeOption("ShuffleToolButton", "Shuffle");
  // The two repeat buttons form a group in which all may be up.
  connect(RepeatAllToolButton, &QToolButton::clicked, this, [this](bool down) {
    // Clicking a button that is already down raises it, so down is false and neither repeat mode
    // is on. setChecked() emits no clicked signal, so the two handlers don't set each other off.
    if (down) RepeatOneToolButton->setChecked(false);
    refreshPreview();
  });
  connect(RepeatOneToolButton, &QToolButton::clicked, this, [this](bool down) {
    if (down) RepeatAllToolButton->setChecked(false);
    refreshPreview();
  });
  connect(ShuffleToolButton, &QToolButton::clicked, this, [this] { refreshPreview(); });
}

void TSkinBuilderForm::createColorControls(QWidget* client) {
  QFont swatchFont = font();
  swatchFont.setPixelSize(12);
  // The lambda borrows swatchFont by reference, which is fine because it runs only within this
  // method. The click handler outlives the method and therefore copies the label pointer.
  const auto makeSwatch = [&](QWidget* parent, const char* name, const QString& text, const QRect& place,
                              const QColor& color) {
    auto* label = new TKvLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(swatchFont);
    label->setAlignment(Qt::AlignHCenter);
    // The swatch shows the fill of the shape it lies on, so text and background colour can be
    // judged together.
    label->setTransparent(true);
    label->setVCenter(true);
    label->setDrawType(TDrawType::dtNone);
    label->setLinkType(true);
    label->setFontColor(color);
    // The saved colour starts equal to the visible one, so restingColor() gives the same answer
    // before and after the first hover.
    label->setOldColor(color);
    connect(label, &TKvLabel::clicked, this, [this, label] { TvLabelClick(label); });
    return label;
  };

  TvShape = new ColorShape(client);
  TvShape->setObjectName(QStringLiteral("TvShape"));
  TvShape->setGeometry(228, 60, 114, 44);
  TvShape->setBrushColor(builtinColor(SkinColorKey::PlaylistBack));
  // The filter gets presses on the shape's free area and opens the background colour. A press on
  // the label inside is accepted by the label itself and chooses the text colour instead.
  TvShape->installEventFilter(this);
  TvLabel = makeSwatch(TvShape, "TvLabel", QStringLiteral("PlayList Color"), QRect(6, 13, 102, 18),
                       builtinColor(SkinColorKey::PlaylistText));

  LyricsShape = new ColorShape(client);
  LyricsShape->setObjectName(QStringLiteral("LyricsShape"));
  LyricsShape->setGeometry(348, 60, 114, 44);
  LyricsShape->setBrushColor(builtinColor(SkinColorKey::Disp));
  LyricsShape->installEventFilter(this);
  HighLightLyricsLabel = makeSwatch(LyricsShape, "HighLightLyricsLabel", QStringLiteral("Highlight Lyrics"),
                                    QRect(6, 4, 102, 18), builtinColor(SkinColorKey::LyricsHighLight));
  NormalLyricsLabel = makeSwatch(LyricsShape, "NormalLyricsLabel", QStringLiteral("Normal Lyrics"),
                                 QRect(6, 22, 102, 18), builtinColor(SkinColorKey::Lyrics));

  // Each row ties a label member to its object name, caption and skin colour. The key must be the
  // one draft() and openSkin() use for the same label.
  struct ColorLabel {
    QLabel** member;
    const char* name;
    const char* text;
    SkinColorKey key;
  };
  const ColorLabel labels[] = {
      {&PeekAboveColorLabel, "PeekAboveColorLabel", "Peek Above Color", SkinColorKey::PeekL},
      {&PeekBelowColorLabel, "PeekBelowColorLabel", "Peek Below Color", SkinColorKey::PeekR},
      {&SeekLabel, "SeekLabel", "Seek Color", SkinColorKey::Seek},
      {&MarkLabel, "MarkLabel", "Mark Color", SkinColorKey::BMarkBack},
      {&HighlightMarkLabel, "HighlightMarkLabel", "Highlight Mark Color", SkinColorKey::BMark},
      {&TitleColorLabel, "TitleColorLabel", "Title Color", SkinColorKey::Title},
      {&InfoColorlabel, "InfoColorlabel", "Info Color", SkinColorKey::Info},
  };
  int i = 0;
  for (const ColorLabel& entry : labels) {
    auto* label = new QLabel(QString::fromLatin1(entry.text), client);
    label->setObjectName(QString::fromLatin1(entry.name));
    // Two columns 120 pixels apart with rows of 25: entry 3 lands at (346, 137), and the last one,
    // 6, at (226, 187).
    label->setGeometry(226 + (i % 2) * 120, 112 + (i / 2) * 25, 118, 21);
    label->setAlignment(Qt::AlignCenter);
    label->setCursor(Qt::PointingHandCursor);
    // Without it a plain label wouldn't paint its Window colour, and the chosen colour would stay
    // invisible.
    label->setAutoFillBackground(true);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    setTextColor(label, QPalette::WindowText, Qt::black);
    setLabelBackground(label, builtinColor(entry.key));
    // QLabel has no clicked signal, so the form watches for the mouse press.
    label->installEventFilter(this);
    *entry.member = label;
    ++i;
  }
}

void TSkinBuilderForm::createBitmapFields(QWidget* client) {
  struct Field {
    QLineEdit** edit;
    QPushButton** button;
    const char* caption;
    const char* editName;
    const char* buttonName;
  };
  const Field fields[] = {
      {&BackgroundPath, &BackgroundBrowseButton, "Back Ground", "BackgroundPath", "BackgroundBrowseButton"},
      {&StatusText, &StatusButton, "Status", "StatusText", "StatusButton"},
      {&NumberEdit, &NumberButton, "Number", "NumberEdit", "NumberButton"},
      {&RepeatEdit, &RepeatButton, "Repeat", "RepeatEdit", "RepeatButton"},
  };
  int y = 248;
  for (const Field& field : fields) {
    auto* caption = new QLabel(QString::fromLatin1(field.caption), client);
    caption->setGeometry(10, y + 3, 70, 16);
    auto* edit = new QLineEdit(client);
    edit->setObjectName(QString::fromLatin1(field.editName));
    edit->setGeometry(80, y, 300, 22);
    caption->setBuddy(edit);
    auto* button = new QPushButton(QStringLiteral("Browse..."), client);
    button->setObjectName(QString::fromLatin1(field.buttonName));
    button->setGeometry(386, y - 1, 76, 24);
    // Captures the line edit itself, because field is gone once the loop ends. Text typed by hand
    // triggers nothing here; the next refresh, such as F5, reads it.
    connect(button, &QPushButton::clicked, this, [this, edit] { browseInto(edit); });
    *field.edit = edit;
    *field.button = button;
    // The four rows start at 248, 276, 304 and 332.
    y += 28;
  }
}

void TSkinBuilderForm::createMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  openMenuitem_ = file->addAction(QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O), this,
                                  &TSkinBuilderForm::OpenMenuitemClick);
  saveMenuitem_ = file->addAction(QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S), this,
                                  &TSkinBuilderForm::SaveMenuitemClick);
  file->addSeparator();
  // Reads the bitmaps from disk again, so a picture edited in another program shows up without
  // being picked anew.
  refreshMenuitem_ =
      file->addAction(QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5), this, &TSkinBuilderForm::refreshPreview);
  file->addSeparator();
  exitMenuitem_ = file->addAction(QStringLiteral("&Exit"), this, &QWidget::close);
  aboutMenuitem_ = menuBar()->addAction(QStringLiteral("About"));
  connect(aboutMenuitem_, &QAction::triggered, this, [this] { dialogs_->showAbout(this); });
}

// Places the sample widgets relative to the picture's geometry. With the picture at (32, 56) and
// 178 wide, the list goes to (37, 121) with width 167. Running it repeatedly is harmless, as
// nothing depends on the earlier positions.
void TSkinBuilderForm::FormResize() {
  const QRect image = BackgroundImage->geometry();
  const int L = image.left(), T = image.top(), W = image.width();
  ListView->setGeometry(L + 5, T + 65, W - 11, 40);
  HighlightLyrics->setGeometry(L + 5, T + 107, W - 11, 12);
  NormalLyrics->setGeometry(L + 5, T + 119, W - 11, 44);
  // The title and info labels take their size from text and font, so they are measured before
  // being moved.
  TitleLabel->adjustSize();
  TitleLabel->move(L + 38, T + 25);
  InfoLabel->adjustSize();
  InfoLabel->move(L + 19, T + 48);
  for (QWidget* over :
       {static_cast<QWidget*>(ListView), static_cast<QWidget*>(HighlightLyrics), static_cast<QWidget*>(NormalLyrics),
        static_cast<QWidget*>(TitleLabel), static_cast<QWidget*>(InfoLabel)})
    over->raise();
}

void TSkinBuilderForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

// The overlay is already painted into this picture; the sample list and labels are separate
// widgets and not part of it.
const QImage& TSkinBuilderForm::previewPicture() const { return BackgroundImage->picture(); }

// Brings everything visible in line with the controls. The strips must be loaded before the
// overlay and the button icons are made, since both take their cells from them.
void TSkinBuilderForm::refreshPreview() {
  // A loaded file replaces the whole picture, earlier overlay included. With an empty or
  // unreadable path, the overlay is painted onto the picture as it stands.
  if (std::optional<QImage> background = loadPicture(BackgroundPath->text())) BackgroundImage->picture() = *background;

  const std::pair<QLineEdit*, ImageList*> strips[] = {
      {StatusText, &StatusImageList}, {NumberEdit, &NumberImageList}, {RepeatEdit, &RepeatImageList}};
  for (const auto& [edit, list] : strips) {
    // A missing or unreadable file leaves the list as it was.
    if (std::optional<QImage> bitmap = loadPicture(edit->text())) {
      // addMasked() appends, so without this the low indexes would still find the old strip's
      // cells.
      list->clear();
      // The top-left pixel names the transparent colour. It exists, because loadPicture() never
      // returns a null image.
      list->addMasked(*bitmap, bitmap->pixelColor(0, 0));
    }
  }

  PreviewOverlay overlay;
  overlay.statusIndex = statusIndex_;
  overlay.repeatAll = RepeatAllToolButton->isChecked();
  overlay.repeatOne = RepeatOneToolButton->isChecked();
  overlay.shuffle = ShuffleToolButton->isChecked();
  overlay.peekAbove = labelBackground(PeekAboveColorLabel);
  overlay.peekBelow = labelBackground(PeekBelowColorLabel);
  overlay.seek = labelBackground(SeekLabel);
  overlay.mark = labelBackground(MarkLabel);
  overlay.highlightMark = labelBackground(HighlightMarkLabel);
  paintPreviewOverlay(BackgroundImage->picture(), StatusImageList, NumberImageList, RepeatImageList, overlay);
  // The picture was changed through a reference, which bypasses the repaint in setPicture().
  BackgroundImage->update();

  // The Base role colours the list's background; the next call colours its text.
  setTextColor(ListView, QPalette::Base, TvShape->brushColor());
  // The resting colour is needed because a refresh may run while the pointer is on the swatch,
  // whose font then shows the hover colour.
  setTextColor(ListView, QPalette::Text, restingColor(TvLabel));
  for (QLabel* lyrics : {HighlightLyrics, NormalLyrics}) setLabelBackground(lyrics, LyricsShape->brushColor());
  setTextColor(HighlightLyrics, QPalette::WindowText, restingColor(HighLightLyricsLabel));
  setTextColor(NormalLyrics, QPalette::WindowText, restingColor(NormalLyricsLabel));
  // Info and title labels carry their choice as a background, but it becomes the text colour in
  // the preview.
  setTextColor(InfoLabel, QPalette::WindowText, labelBackground(InfoColorlabel));
  setTextColor(TitleLabel, QPalette::WindowText, labelBackground(TitleColorLabel));

  updateToolButtonImages();
}

// A strip with too few cells gives null pixmaps for the rest, and those buttons have an empty
// icon.
void TSkinBuilderForm::updateToolButtonImages() {
  for (int tag = 0; tag < 6; ++tag) StatusButtons[tag]->setIcon(QIcon(StatusImageList.pixmap(tag)));
  RepeatAllToolButton->setIcon(QIcon(RepeatImageList.pixmap(kRepeatAllImage)));
  RepeatOneToolButton->setIcon(QIcon(RepeatImageList.pixmap(kRepeatOneImage)));
  ShuffleToolButton->setIcon(QIcon(RepeatImageList.pixmap(kShuffleImage)));
}

void TSkinBuilderForm::browseInto(QLineEdit* edit) {
  const QString path = dialogs_->chooseOpenFile(this, kBitmapFilter);
  // The absolute path matters because draft() copies this text into the skin. A cancelled dialog
  // keeps the old path.
  if (!path.isEmpty()) edit->setText(QFileInfo(path).absoluteFilePath());
  refreshPreview();
}

void TSkinBuilderForm::PlayToolButtonClick(int tag) {
  // The exclusive button group has already moved the pressed state, so only the index is left to
  // record.
  statusIndex_ = tag;
  refreshPreview();
}

bool TSkinBuilderForm::eventFilter(QObject* watched, QEvent* event) {
  // Any mouse button counts, and the colour dialog opens on the press, not on the release.
  if (event->type() == QEvent::MouseButtonPress) {
    for (QWidget* control :
         {static_cast<QWidget*>(TvShape), static_cast<QWidget*>(LyricsShape),
          static_cast<QWidget*>(PeekAboveColorLabel), static_cast<QWidget*>(PeekBelowColorLabel),
          static_cast<QWidget*>(SeekLabel), static_cast<QWidget*>(MarkLabel), static_cast<QWidget*>(HighlightMarkLabel),
          static_cast<QWidget*>(TitleColorLabel), static_cast<QWidget*>(InfoColorlabel)}) {
      if (watched == control) {
        TvShapeMouseDown(control);
        // The press is used up here and doesn't reach the control's own handler.
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Serves two kinds of control: one of the casts succeeds and the other gives null, which selects
// between the shape's brush and the label's palette as the colour's home.
void TSkinBuilderForm::TvShapeMouseDown(QWidget* control) {
  auto* shape = dynamic_cast<ColorShape*>(control);
  auto* label = dynamic_cast<QLabel*>(control);
  const QColor initial = shape != nullptr ? shape->brushColor() : labelBackground(label);
  // Cancelling leaves the colour as it was; the refresh below still runs.
  if (const std::optional<QColor> color = dialogs_->chooseColor(this, initial)) {
    if (shape != nullptr) {
      shape->setBrushColor(*color);
    } else {
      setLabelBackground(label, *color);
    }
  }
  refreshPreview();
}

void TSkinBuilderForm::TvLabelClick(TKvLabel* label) {
  // The pointer is normally on the label when it is clicked, so its font colour would be the hover
  // colour; the dialog must start from the resting one.
  if (const std::optional<QColor> color = dialogs_->chooseColor(this, restingColor(label)))
    setRestingColor(label, *color);
  refreshPreview();
}

// Collects the state of the controls, not of the preview, so a path typed without a refresh is
// included too. A new colour key needs its line here and the matching one in openSkin().
skinfile::SkinDraft TSkinBuilderForm::draft() const {
  skinfile::SkinDraft d;
  // The key's enum value is the index into the draft's colours; alpha is dropped in the
  // conversion.
  const auto set = [&d](SkinColorKey key, const QColor& color) {
    d.colors[static_cast<size_t>(key)] = toSkinColor(color);
  };
  set(SkinColorKey::PeekL, labelBackground(PeekAboveColorLabel));
  set(SkinColorKey::PeekR, labelBackground(PeekBelowColorLabel));
  set(SkinColorKey::LyricsHighLight, restingColor(HighLightLyricsLabel));
  set(SkinColorKey::Lyrics, restingColor(NormalLyricsLabel));
  set(SkinColorKey::PlaylistBack, TvShape->brushColor());
  set(SkinColorKey::PlaylistText, restingColor(TvLabel));
  set(SkinColorKey::Seek, labelBackground(SeekLabel));
  set(SkinColorKey::BMarkBack, labelBackground(MarkLabel));
  set(SkinColorKey::BMark, labelBackground(HighlightMarkLabel));
  set(SkinColorKey::Title, labelBackground(TitleColorLabel));
  set(SkinColorKey::Disp, LyricsShape->brushColor());
  set(SkinColorKey::Info, labelBackground(InfoColorlabel));
  // Paths go in as the fields show them, without a check that the files exist or can be read.
  d.backgroundPath = toNativePath(BackgroundPath->text());
  d.statusPath = toNativePath(StatusText->text());
  d.numberPath = toNativePath(NumberEdit->text());
  d.playOptionPath = toNativePath(RepeatEdit->text());
  return d;
}

// Overwrites all colours and paths in the form with those of the draft, including empty paths, and
// refreshes once at the end so that the preview sees the complete set.
void TSkinBuilderForm::openSkin(const QString& path) {
  const skinfile::SkinDraft d = skinfile::readSkinDraft(toNativePath(path));
  const auto get = [&d](SkinColorKey key) { return toQColor(d.colors[static_cast<size_t>(key)]); };
  setLabelBackground(PeekAboveColorLabel, get(SkinColorKey::PeekL));
  setLabelBackground(PeekBelowColorLabel, get(SkinColorKey::PeekR));
  // Swatches go through setRestingColor() because the pointer may be over one of them when the
  // skin is opened, for instance by shortcut.
  setRestingColor(HighLightLyricsLabel, get(SkinColorKey::LyricsHighLight));
  setRestingColor(NormalLyricsLabel, get(SkinColorKey::Lyrics));
  TvShape->setBrushColor(get(SkinColorKey::PlaylistBack));
  setRestingColor(TvLabel, get(SkinColorKey::PlaylistText));
  setLabelBackground(SeekLabel, get(SkinColorKey::Seek));
  setLabelBackground(MarkLabel, get(SkinColorKey::BMarkBack));
  setLabelBackground(HighlightMarkLabel, get(SkinColorKey::BMark));
  setLabelBackground(TitleColorLabel, get(SkinColorKey::Title));
  LyricsShape->setBrushColor(get(SkinColorKey::Disp));
  setLabelBackground(InfoColorlabel, get(SkinColorKey::Info));
  BackgroundPath->setText(fromNativePath(d.backgroundPath));
  StatusText->setText(fromNativePath(d.statusPath));
  NumberEdit->setText(fromNativePath(d.numberPath));
  RepeatEdit->setText(fromNativePath(d.playOptionPath));
  refreshPreview();
}

// False means that the draft wasn't written; reporting it is left to the caller, as
// SaveMenuitemClick() does.
bool TSkinBuilderForm::saveSkin(const QString& path) { return skinfile::writeSkinDraft(toNativePath(path), draft()); }

void TSkinBuilderForm::OpenMenuitemClick() {
  const QString path = dialogs_->chooseOpenFile(this, kSkinFilter);
  // An empty path means the user cancelled, and the current skin stays untouched.
  if (!path.isEmpty()) openSkin(path);
}

void TSkinBuilderForm::SaveMenuitemClick() {
  // The suffix has no dot and is added by the dialog if the typed name has none, so the file
  // matches kSkinFilter the next time.
  const QString path = dialogs_->chooseSaveFile(this, kSkinFilter, QStringLiteral("osk"));
  if (path.isEmpty()) return;
  if (!saveSkin(path)) dialogs_->showError(this, QStringLiteral("The skin file %1 could not be written.").arg(path));
}

}  // namespace cadenzo::skinforge
