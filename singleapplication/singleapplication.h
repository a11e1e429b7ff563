#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class SingleApplicationPrivate;

// Keeps one running instance per user. A later start (typically the user
// opening an order file attached to a mail) hands its argument to the
// running instance through a local socket and ends.
class SingleApplication : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        User = 1,                  // the user's identity enters the name; only that user may connect
        SecondaryNotification = 4, // an additional instance announces itself on start
        ExcludeAppVersion = 8,     // the application version stays out of the name
        ExcludeAppPath = 16,       // the executable path stays out of the name
    };
    Q_DECLARE_FLAGS(Options, Mode)

    // Decides the role of this process. Without `allowSecondary` a later
    // start only says hello to the running instance and ends the process
    // with code 0. `key`, when given, replaces the application's names,
    // version and path in the name of the block and the server.
    SingleApplication(bool allowSecondary, Options options, int timeout, const QByteArray &key = QByteArray(),
                      QObject *parent = nullptr);
    ~SingleApplication() override;

    // True when this process does not own the local server.
    bool anotherInstanceRunning() const;
    // 0 in the first instance; 1, 2, ... in additional ones.
    quint32 instanceId() const;
    // The name of the shared block and of the local server.
    QString blockServerName() const;

    // Hands `message` to the running instance. True only when the message
    // was written completely within `timeout` ms; always false in the first
    // instance.
    bool sendToRunningInstance(const QByteArray &message, int timeout);

signals:
    void instanceStarted();
    void receivedMessage(uint instanceId, QByteArray message);

private:
    friend class SingleApplicationPrivate;
    SingleApplicationPrivate *d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SingleApplication::Options)
