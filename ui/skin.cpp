/*
 * Loads a skin's bitmaps and colours and answers lookups on them. loadSkin clears the old state,
 * reads the values through skinfile, takes each bitmap from the skin or the built-in resources,
 * and cuts three of them into strips. Slots it does not fill stay empty, and strip() returns null
 * for them. Colours stay in their packed form and are converted at each lookup.
 */
#include "ui/skin.h"

#include <QFile>

#include "ui/bitmap_file.h"

namespace cadenzo::ui {

namespace {

using skinfile::SkinColor;

// Red sits in the low byte: 0x0000ff is pure red, 0xff0000 pure blue.
QColor toQColor(SkinColor color) { return QColor(color & 0xff, color >> 8 & 0xff, color >> 16 & 0xff); }

// The first of paths that loads, else the built-in bitmap.
QImage loadWithFallback(std::initializer_list<const std::string*> paths, const char* builtin, QSize maxSize) {
  // Order is preference: an empty path is skipped, and one that fails to load gives way to the
  // next.
  for (const std::string* path : paths) {
    if (path->empty()) continue;
    QImage image = loadBitmapFile(QFile::decodeName(QByteArray::fromStdString(*path)), maxSize);
    if (!image.isNull()) return image;
  }
  return loadBitmapFile(QString::fromLatin1(builtin), maxSize);
}

}  // namespace

int repeatOneCell(const ImageStrip& playOptions) {
  return playOptions.cellCount() < 3 ? kRepeatAllCell : kRepeatOneCell;
}

void Skin::loadSkin(const std::string& path, int screenWidth, int screenHeight) {
  releaseSkin();
  skinfile::SkinValues values = skinfile::readSkinValues(path, screenWidth, screenHeight);

  // The background sized for the screen wins over the general one.
  background_ =
      loadWithFallback({&values.sizedBackgroundPath, &values.backgroundPath}, kBuiltinBackground, kMaxBackgroundSize);
  strips_[kNumberStrip].emplace(loadWithFallback({&values.numberPath}, kBuiltinNumber, kMaxStripSize),
                                skinfile::kNumberCellWidth, skinfile::kNumberCellHeight);
  strips_[kStatusStrip].emplace(loadWithFallback({&values.statusPath}, kBuiltinStatus, kMaxStripSize),
                                skinfile::kStatusCellWidth, skinfile::kStatusCellHeight);
  strips_[kPlayOptionStrip].emplace(loadWithFallback({&values.playOptionPath}, kBuiltinPlayOption, kMaxStripSize),
                                    skinfile::kPlayOptionCellWidth, skinfile::kPlayOptionCellHeight);

  values_.colors = values.colors;
  values_.displayPanel = values.displayPanel;
  values_.showPlaylist = values.showPlaylist;
}

void Skin::releaseSkin() {
  background_ = QImage();
  for (auto& strip : strips_) strip.reset();
  values_ = skinfile::SkinValues();
}

const ImageStrip* Skin::strip(int index) const {
  // The range test must come first, as it guards the array access.
  if (index < 0 || index >= kStripSlots || !strips_[static_cast<size_t>(index)]) return nullptr;
  return &*strips_[static_cast<size_t>(index)];
}

QColor Skin::panelColor(int index) const { return toQColor(values_.panelColor(index)); }

QColor Skin::listColor(int index) const { return toQColor(values_.listColor(index)); }

QColor Skin::color(skinfile::SkinColorKey key) const { return toQColor(values_.color(key)); }

}  // namespace cadenzo::ui
