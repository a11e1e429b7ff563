/*
 * Gives QML a JSON reader that goes through python3 and, for each new engine, publishes the page
 * tools on its root context after the base class has prepared it.
 */
#include "roadsetup.h"

#include "testsupport.h"
#include "velaorder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>

QVariantMap RoadTools::readJson(const QString &path) const
{
    // Written back out by python in its own form; read here only to hand
    // the values to the test.
    QByteArray out;
    QByteArray err;
    // sys.exit with a string prints it to stderr and ends with status 1, so a top-level array
    // takes the same error path as the traceback of a missing file or bad JSON.
    const int rc = TestSupport::runPython(QStringLiteral("import json, sys\n"
                                                         "with open(sys.argv[1], encoding='utf-8') as f:\n"
                                                         "    doc = json.load(f)\n"
                                                         "if not isinstance(doc, dict):\n"
                                                         "    sys.exit('not a JSON object')\n"
                                                         "print(json.dumps(doc))\n"),
                                          {path}, &out, 60000, &err);
    if (rc != 0)
        return {{QStringLiteral("error"), QString::fromUtf8(err).trimmed()}};
    return QJsonDocument::fromJson(out).object().toVariantMap();
}

void RoadSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    CaptureSetup::qmlEngineAvailable(engine);
    // Taken after the base call and again for each engine, because the window harness replaces its
    // objects, and the order with them, per engine.
    m_reviewFixture.order = m_objects ? m_objects->order : nullptr;
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("pageTools"), &m_pageTools);
    context->setContextProperty(QStringLiteral("reviewFixture"), &m_reviewFixture);
    context->setContextProperty(QStringLiteral("roadTools"), &m_road);
}
