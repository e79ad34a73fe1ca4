// The core libraries stay free of Qt.
#include <QObject>
