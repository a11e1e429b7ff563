#pragma once

#include <QObject>

class QQmlEngine;
class VelaOrder;

// The setup of Qt Quick tests of page rules that need the order object but
// no window: an isolated home, the engine prepared offscreen as the
// application prepares it, and one order with its models as "_myOrder".
class OrderQmlSetup : public QObject
{
    Q_OBJECT
public:
    OrderQmlSetup();

public slots:
    void qmlEngineAvailable(QQmlEngine *engine);

private:
    VelaOrder *m_order = nullptr;
};
