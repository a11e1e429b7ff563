#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

// The helpers the QML pages call directly, published as the context
// property "Utils". It holds no state of its own.
class QMLUtils : public QObject
{
    Q_OBJECT
public:
    explicit QMLUtils(QObject *parent = nullptr);

    Q_INVOKABLE bool validEmail(const QString &in) const;
    Q_INVOKABLE int strtoint(const QString &in) const;
    Q_INVOKABLE bool anyFailWarnings(const QStringList &in) const;
    Q_INVOKABLE QString user2Uid(const QString &user) const;
    Q_INVOKABLE void updateLastLaunch();
    Q_INVOKABLE QString dateDisplay(const QDateTime &in) const;
    Q_INVOKABLE int indexOfCaseAware(const QStringList &search, const QString &find, Qt::CaseSensitivity sens) const;
    Q_INVOKABLE QString getVersion() const;
    Q_INVOKABLE QString getLastVersion() const;
    Q_INVOKABLE double baseVATrate() const;
    Q_INVOKABLE bool partnerOrderEnabled() const;
    // Now, in milliseconds since the epoch, from the application's clock:
    // the screens' timing rules then follow a clock that a test fixes.
    Q_INVOKABLE double currentMSecsSinceEpoch() const;
};
