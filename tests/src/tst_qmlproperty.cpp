/*
 * Declares a small class with the property macros and checks that setters report and signal real
 * changes only, that a read-only property can be written from C++ alone, and that QML can call a
 * setter.
 */
#include "qmlproperty.h"
#include "testsupport.h"

#include <QSignalSpy>

class Sample : public QObject
{
    Q_OBJECT
    VELA_PROPERTY(QString, custName)
    VELA_PROPERTY(double, bl_width)
    VELA_READONLY_PROPERTY(int, total)
public:
    using QObject::QObject;
};

class TestQmlProperty : public QObject
{
    Q_OBJECT
private slots:
    void setterEmitsOnlyOnChange()
    {
        Sample s;
        QSignalSpy spy(&s, &Sample::custNameChanged);
        QVERIFY(s.set_custName(QStringLiteral("Ann")));
        QVERIFY(!s.set_custName(QStringLiteral("Ann")));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(s.property("custName").toString(), QStringLiteral("Ann"));
        // Written by name through the meta-object, as QML does it, and read back through the C++
        // getter.
        QVERIFY(s.setProperty("bl_width", 12.5));
        QCOMPARE(s.bl_width(), 12.5);
        QVERIFY(!s.setProperty("total", 3)); // read-only for QML
        QSignalSpy totalSpy(&s, &Sample::totalChanged);
        QVERIFY(s.update_total(3));
        QVERIFY(!s.update_total(3));
        QCOMPARE(totalSpy.count(), 1);
    }
    void setterIsInvokable()
    {
        Sample s;
        bool changed = false;
        // The method is looked up by its name at run time; the call itself fails if the setter is
        // not invokable.
        QVERIFY(QMetaObject::invokeMethod(&s, "set_custName", Q_RETURN_ARG(bool, changed), Q_ARG(QString, QStringLiteral("Bo"))));
        QVERIFY(changed);
    }
};

VELA_TEST_MAIN(TestQmlProperty)
#include "tst_qmlproperty.moc"
