#include "app/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QString>

namespace quillet {
namespace {

constexpr char kInstanceName[] = "Quillet_is_running";

// $XDG_RUNTIME_DIR, or a private folder of this user under the temporary folder.
QString RuntimeDir() {
  QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!dir.isEmpty() && QDir(dir).exists()) return dir;
  dir = QDir::tempPath() + QStringLiteral("/quillet-") + QString::number(getuid());
  QDir().mkpath(dir);
  ::chmod(QFile::encodeName(dir).constData(), 0700);
  return dir;
}

}  // namespace

struct SingleInstance::Impl {
  QString base = RuntimeDir() + QLatin1Char('/') + QLatin1String(kInstanceName);
  QLockFile lock{base + QStringLiteral(".lock")};
  QString socketPath = base + QStringLiteral(".socket");
  std::unique_ptr<QLocalServer> server;
};

SingleInstance::SingleInstance() : impl_(std::make_unique<Impl>()) {
  // A lock is stale only when the process that holds it is gone, however old it is.
  impl_->lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
  if (impl_->server) impl_->server->close();
}

bool SingleInstance::Acquire() {
  if (impl_->lock.tryLock(0)) return true;
  QLocalSocket socket;
  socket.connectToServer(impl_->socketPath);
  if (socket.waitForConnected(1000)) {
    socket.write("activate\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
  }
  return false;
}

void SingleInstance::ListenForActivation(std::function<void()> activate) {
  impl_->server = std::make_unique<QLocalServer>();
  QLocalServer::removeServer(impl_->socketPath);  // left by a crashed instance
  // Only this user may ask for activation (the folder is private too).
  impl_->server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!impl_->server->listen(impl_->socketPath)) return;
  QObject::connect(impl_->server.get(), &QLocalServer::newConnection, impl_->server.get(),
                   [server = impl_->server.get(), activate] {
                     while (QLocalSocket* peer = server->nextPendingConnection()) {
                       peer->deleteLater();
                       activate();
                     }
                   });
}

}  // namespace quillet
