// The questions the skin builder asks its user, behind an interface so that
// tests answer them without modal dialogs.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace cadenzo::skinforge {

class SkinBuilderDialogs {
 public:
  virtual ~SkinBuilderDialogs() = default;
  // The colour picked, or nullopt when the user cancels.
  virtual std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) = 0;
  // A file to open or save; an empty text when the user cancels.
  virtual QString chooseOpenFile(QWidget* parent, const QString& filter) = 0;
  virtual QString chooseSaveFile(QWidget* parent, const QString& filter, const QString& defaultSuffix) = 0;
  virtual void showError(QWidget* parent, const QString& text) = 0;
  virtual void showAbout(QWidget* parent) = 0;
};

// Qt's standard colour and file dialogs, a message box and the About box.
class StandardSkinBuilderDialogs : public SkinBuilderDialogs {
 public:
  std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial) override;
  QString chooseOpenFile(QWidget* parent, const QString& filter) override;
  QString chooseSaveFile(QWidget* parent, const QString& filter, const QString& defaultSuffix) override;
  void showError(QWidget* parent, const QString& text) override;
  void showAbout(QWidget* parent) override;
};

}  // namespace cadenzo::skinforge
