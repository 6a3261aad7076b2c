#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <string>

namespace nimbrel {

// The folder of the guard's lock and socket: $XDG_RUNTIME_DIR/nimbrel when
// the session has one and that folder is the user's alone (not a link, owned
// by the user, closed to others), else the private cache folder. So no other
// user can take the name, listen on it or remove the lock.
QString InstanceFolder(const std::string& tempFolder);

// The request a later start sends, and what the first reads from it: the
// later start's activation token (empty without one), or nothing when the
// line is no request.
QByteArray ComeForwardRequest(const QString& activationToken);
std::optional<QString> ParseComeForward(const QByteArray& line);

// One running Nimbrel per user. The first process holds a lock for its whole
// life and listens on a local socket only its user can reach; a later one
// finds the lock taken, asks the first to come forward and ends.
class SingleInstance final : public QObject {
    Q_OBJECT
  public:
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one that runs: it now holds the lock and
    // listens. A lock that cannot be made at all (no folder, no rights) does
    // not stop the program; it then runs unguarded.
    bool Claim();
    // For a later process: sends the request, with the activation token
    // this start was given (may be empty), and waits for the answer.
    bool AskFirstToComeForward(const QString& activationToken, int timeoutMs = 5000);

  signals:
    // token: the later start's activation token, empty when it had none.
    void comeForwardRequested(const QString& token);

  private:
    void OnConnection();

    QString m_folder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace nimbrel
