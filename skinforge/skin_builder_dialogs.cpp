/*
 * Answers the form's questions with modal Qt dialogs, so each call returns only after the user has
 * closed its window. Cancelling comes back as nullopt or an empty string, which callers test
 * before using the result.
 */
#include "skinforge/skin_builder_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>

#include "skinforge/about_box.h"

namespace cadenzo::skinforge {

std::optional<QColor> StandardSkinBuilderDialogs::chooseColor(QWidget* parent, const QColor& initial) {
  const QColor color = QColorDialog::getColor(initial, parent);
  // QColorDialog reports a cancel as an invalid colour.
  if (!color.isValid()) return std::nullopt;
  return color;
}

QString StandardSkinBuilderDialogs::chooseOpenFile(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString StandardSkinBuilderDialogs::chooseSaveFile(QWidget* parent, const QString& filter,
                                                   const QString& defaultSuffix) {
  // A dialog object is used because the default suffix can't be passed to the static
  // getSaveFileName(). With the suffix "osk", the typed name "night" comes back as "night.osk".
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(defaultSuffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

void StandardSkinBuilderDialogs::showError(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, QStringLiteral("Cadenzo Skin Builder"), text);
}

void StandardSkinBuilderDialogs::showAbout(QWidget* parent) {
  TAboutBox box(parent);
  box.exec();
}

}  // namespace cadenzo::skinforge
