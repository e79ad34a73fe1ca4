// One player per settings folder: the first start listens on a local socket
// named after the user and the folder; a later start with the same folder
// hands its paths to it and ends. Players with folders of their own run side
// by side. Stands in for the named mutex "Lyrics Player" and the WM_COPYDATA
// hand-over of the phone.
//
// Wire format between two starts of this program: frames of a 4-byte
// big-endian byte count and that many bytes: a 4-byte big-endian identifier,
// then for kForwardPathsId the paths in UTF-8, each followed by a NUL, and
// one more NUL. User-interface thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;

namespace cadenzo::ui {

inline constexpr uint32_t kForwardPathsId = 563;
// A frame above this is refused, and the connection with it.
inline constexpr uint32_t kMaxFrameBytes = 16u << 20;

struct ForwardedMessage {
  uint32_t id = 0;
  std::vector<std::string> paths;  // kForwardPathsId only
};

QByteArray encodeFrame(const ForwardedMessage& message);

// Cuts a byte stream into messages.
class FrameReader {
 public:
  // False, now and for every later call, once the stream is malformed: a
  // frame too short or too long, or a path list without its closing NULs.
  bool append(const QByteArray& bytes);
  std::vector<ForwardedMessage> takeMessages();

 private:
  QByteArray pending_;
  std::vector<ForwardedMessage> ready_;
  bool broken_ = false;
};

class SingleInstance : public QObject {
 public:
  // "Lyrics Player-<uid>-<hash>", the hash standing for the settings folder
  // as the file system resolves it, so that another spelling of the same
  // folder finds the same player. The socket lives in the temporary folder.
  static QString serverNameFor(const std::string& settingsFolder);
  // serverNameFor(platform::configFolder()).
  static QString defaultServerName();

  explicit SingleInstance(QString serverName = defaultServerName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role {
    kFirst,       // listening; messages of later starts arrive through the callbacks
    kHandedOver,  // a running instance took the show command and the paths
    kAlone,       // neither: no instance answered and listening failed
  };
  // Connects to a running instance and sends it commands::kCmdShowWindow and, with
  // paths, kForwardPathsId with them; when none answers, removes a stale
  // socket and listens.
  Role claim(const std::vector<std::string>& paths);

  // Called for each message a later start sends; set before events run.
  std::function<void(uint32_t command)> onCommand;
  std::function<void(const std::vector<std::string>& paths)> onPaths;

 private:
  bool handOver(const std::vector<std::string>& paths);
  void acceptConnections();
  void dispatch(const ForwardedMessage& message);

  QString serverName_;
  QLocalServer* server_ = nullptr;  // child; null until listening
};

}  // namespace cadenzo::ui
