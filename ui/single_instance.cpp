#include "ui/single_instance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QtEndian>
#include <filesystem>
#include <memory>
#include <system_error>

#include "commands/command_table.h"
#include "platform/paths.h"

namespace cadenzo::ui {
namespace {

constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
// Two starts at once must not both find no server and both listen.
constexpr int kClaimLockTimeoutMs = 10000;

void putBe32(QByteArray& out, uint32_t value) {
  char bytes[4];
  qToBigEndian(value, bytes);
  out.append(bytes, 4);
}

uint32_t getBe32(const char* bytes) { return qFromBigEndian<uint32_t>(bytes); }

// The body after the identifier: NUL-terminated paths and a closing NUL.
bool decodePaths(const char* data, qsizetype size, std::vector<std::string>& paths) {
  if (size < 1 || data[size - 1] != '\0') return false;
  qsizetype at = 0;
  while (at < size - 1) {
    const char* start = data + at;
    const auto length = static_cast<qsizetype>(qstrnlen(start, static_cast<size_t>(size - 1 - at)));
    if (at + length >= size - 1) return false;  // the last path lacks its own NUL
    if (length > 0) paths.emplace_back(start, static_cast<size_t>(length));
    at += length + 1;
  }
  return true;
}

}  // namespace

QByteArray encodeFrame(const ForwardedMessage& message) {
  QByteArray body;
  putBe32(body, message.id);
  if (message.id == kForwardPathsId) {
    for (const std::string& path : message.paths) {
      // A NUL cannot stand in a path; cutting there keeps the frame sound.
      body.append(path.c_str());
      body.append('\0');
    }
    body.append('\0');
  }
  QByteArray frame;
  putBe32(frame, static_cast<uint32_t>(body.size()));
  frame.append(body);
  return frame;
}

bool FrameReader::append(const QByteArray& bytes) {
  if (broken_) return false;
  pending_.append(bytes);
  for (;;) {
    if (pending_.size() < 4) return true;
    const uint32_t length = getBe32(pending_.constData());
    if (length < 4 || length > kMaxFrameBytes) {
      broken_ = true;
      pending_.clear();
      return false;
    }
    if (pending_.size() - 4 < static_cast<qsizetype>(length)) return true;
    ForwardedMessage message;
    const char* body = pending_.constData() + 4;
    message.id = getBe32(body);
    if (message.id == kForwardPathsId && !decodePaths(body + 4, static_cast<qsizetype>(length) - 4, message.paths)) {
      broken_ = true;
      pending_.clear();
      return false;
    }
    ready_.push_back(std::move(message));
    pending_.remove(0, static_cast<qsizetype>(length) + 4);
  }
}

std::vector<ForwardedMessage> FrameReader::takeMessages() {
  std::vector<ForwardedMessage> out;
  out.swap(ready_);
  return out;
}

QString SingleInstance::serverNameFor(const std::string& settingsFolder) {
  // The folder need not exist yet: the part that does is resolved.
  std::error_code error;
  std::filesystem::path folder =
      std::filesystem::weakly_canonical(std::filesystem::absolute(settingsFolder, error), error);
  if (error) folder = settingsFolder;
  std::string spelling = folder.lexically_normal().string();
  while (spelling.size() > 1 && spelling.back() == '/') spelling.pop_back();
  // A hash keeps the socket path short whatever the folder's length.
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(spelling), QCryptographicHash::Sha256).toHex().left(16);
  return QStringLiteral("Lyrics Player-%1-%2").arg(static_cast<qulonglong>(getuid())).arg(QString::fromLatin1(hash));
}

QString SingleInstance::defaultServerName() { return serverNameFor(platform::configFolder()); }

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), serverName_(std::move(serverName)) {}

SingleInstance::~SingleInstance() {
  if (server_ != nullptr) server_->close();
}

SingleInstance::Role SingleInstance::claim(const std::vector<std::string>& paths) {
  QLockFile lock(QDir(QDir::tempPath()).filePath(serverName_ + QStringLiteral(".lock")));
  // Without the lock (a stuck holder) carry on: a second listener at worst.
  lock.tryLock(kClaimLockTimeoutMs);
  if (handOver(paths)) return Role::kHandedOver;
  // Nobody answered: whatever socket file is left came from a crashed run.
  QLocalServer::removeServer(serverName_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(serverName_)) {
    delete server_;
    server_ = nullptr;
    return Role::kAlone;
  }
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
  return Role::kFirst;
}

bool SingleInstance::handOver(const std::vector<std::string>& paths) {
  QLocalSocket socket;
  socket.connectToServer(serverName_);
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  QByteArray bytes = encodeFrame({commands::kCmdShowWindow, {}});
  if (!paths.empty()) bytes.append(encodeFrame({kForwardPathsId, paths}));
  socket.write(bytes);
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(kWriteTimeoutMs)) break;
  }
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWriteTimeoutMs);
  // A server that answered the connection is running, whatever became of the
  // write: a second window must not open.
  return true;
}

void SingleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    auto reader = std::make_shared<FrameReader>();
    auto readAll = [this, socket, reader] {
      if (!reader->append(socket->readAll())) {
        socket->abort();
        return;
      }
      for (const ForwardedMessage& message : reader->takeMessages()) dispatch(message);
    };
    connect(socket, &QLocalSocket::readyRead, this, readAll);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (socket->bytesAvailable() > 0) readAll();
  }
}

void SingleInstance::dispatch(const ForwardedMessage& message) {
  if (message.id == kForwardPathsId) {
    // A start without paths sends none; an empty list must not clear the playlist.
    if (onPaths && !message.paths.empty()) onPaths(message.paths);
  } else if (onCommand) {
    // The phone sent WM_COMMAND only with Show Window; any other identifier is
    // ignored as other WM_COPYDATA kinds were.
    if (message.id == static_cast<uint32_t>(commands::kCmdShowWindow)) onCommand(message.id);
  }
}

}  // namespace cadenzo::ui
