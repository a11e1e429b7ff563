#pragma once

#include <QSettings>
#include <QVariant>

// The application's one settings store, in the platform's native per-user
// store of organisation "Vela", application "Vela Mobile". QML sees it as
// staticSettings and localSettings.
class AppSettings : public QSettings
{
    Q_OBJECT
public:
    explicit AppSettings(QObject *parent = nullptr);

    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void setList(const QString &key, const QVariant &value);
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE QVariant getList(const QString &key, const QVariant &defaultValue) const;
    Q_INVOKABLE QVariant getList(const QString &key) const;
    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE void sync();
    Q_INVOKABLE void remove(const QString &key);

    // The store's status, which also tells a write that the platform's
    // writer took for done while it was cut short (see sync()).
    Status status() const;

    // The boolean text rule on its own: "true"/"yes" and "false"/"no" in any
    // case become booleans, a null value becomes "", anything else stays.
    static QVariant normalise(const QVariant &v);

    // Typed readers for the INI store, which gives numbers and booleans back
    // as text after a restart.
    int intValue(const QString &key, int defaultValue = 0) const;
    double doubleValue(const QString &key, double defaultValue = 0.0) const;
    bool boolValue(const QString &key, bool defaultValue = false) const;
    QString stringValue(const QString &key, const QString &defaultValue = QString()) const;

    // The same conversions for any value (a text "1", "true", "2.5" ...).
    static bool toBool(const QVariant &v, bool defaultValue = false);

protected:
    // The store's own flush after a change goes through sync() as well.
    bool event(QEvent *event) override;

private:
    bool m_cutShort = false;
};
