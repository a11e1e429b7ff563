#pragma once

#include <QObject>
#include <QString>

// One entry of a combo box as an object, so the combo's search popup can list
// and filter the entries through an object list model (role "text").
class OStringObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    explicit OStringObject(const QString &text = QString(), QObject *parent = nullptr)
        : QObject(parent)
        , m_text(text)
    {
    }

    QString text() const { return m_text; }

private:
    const QString m_text;
};
