/*
 * Checks Utils::evalStr(), which works out the small formulas typed into number fields and reports
 * success through its second argument. Two tables list what it accepts with the values, and what
 * it refuses; the tests after them cover repeated calls, the locale and very long input. A refusal
 * always shows in three ways here: the result 0.0, ok set to false and a debug message.
 */
#include "testsupport.h"
#include "utils.h"

#include <QLocale>

#include <clocale>

class TestUtilsEval : public QObject
{
    Q_OBJECT
private slots:
    void evaluates_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("result");
        QTest::newRow("plain number") << "12.5" << 12.5;
        QTest::newRow("x with blanks") << " 2 x 3 " << 6.0;
        QTest::newRow("star") << "2*3" << 6.0;
        QTest::newRow("group closes the text") << "2*(3+4)" << 14.0;
        QTest::newRow("group alone") << "(2+3)" << 5.0;
        QTest::newRow("nested groups") << "((1+1)*3)" << 6.0;
        QTest::newRow("division") << "10/4" << 2.5;
        // 3*4 is taken first, giving 2+12; working strictly from the left would give 20.
        QTest::newRow("precedence add first") << "2+3*4" << 14.0;
        QTest::newRow("precedence mul first") << "2*3+4" << 10.0;
        // Equal ranks fold from the left, as a person reads the formula.
        QTest::newRow("minus chain") << "8-2-1" << 5.0;
        QTest::newRow("minus chain 2") << "100-10-5" << 85.0;
        QTest::newRow("division chain") << "8/4/2" << 1.0;
        QTest::newRow("div then mul") << "6/2*3" << 9.0;
        QTest::newRow("mixed sum") << "10-2+3" << 11.0;
        // A result below zero is fine at the end of a formula, though not as a group inside one,
        // as fails_data() shows.
        QTest::newRow("negative result") << "1-3" << -2.0;
        // If 1/3 were rounded to a few digits on the way, the product would be 0.9999 and not 1.
        QTest::newRow("full precision") << "(1/3)*3" << 1.0;
        QTest::newRow("group then operator") << "(2+3)*(4-1)" << 15.0;
        QTest::newRow("leading point") << ".5+1" << 1.5;
        QTest::newRow("trailing point") << "5.*2" << 10.0;
        QTest::newRow("exponent") << "2e3" << 2000.0;
        // The number ends at the second point and the ".3" after it is dropped without an error.
        QTest::newRow("rest of number ignored") << "1.2.3" << 1.2;
        QTest::newRow("tab stays, is skipped") << "\t7+1" << 8.0;
        QTest::newRow("zero over something") << "0/5" << 0.0;
    }
    void evaluates()
    {
        QFETCH(QString, input);
        QFETCH(double, result);
        bool ok = false;
        const double v = Utils::evalStr(input, ok);
        QVERIFY2(ok, qPrintable(input));
        QCOMPARE(v, result);
    }

    // Besides broken syntax, this covers signs, which are not accepted in front of a number, and
    // values that are not finite.
    void fails_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("unary minus") << "-5";
        QTest::newRow("minus after operator") << "2*-3";
        QTest::newRow("double minus") << "2--3";
        // The group gives -2, and a negative value is refused as a part of a larger formula.
        QTest::newRow("negative group starts a part") << "(1-3)*2";
        QTest::newRow("negative group after operator") << "2*(1-3)";
        QTest::newRow("dangling operator") << "2*";
        QTest::newRow("letters") << "abc";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("open group") << "(2+3";
        QTest::newRow("stray close") << "2+3)";
        QTest::newRow("empty group") << "()";
        QTest::newRow("division by zero") << "1/0";
        QTest::newRow("zero over zero") << "0/0";
        QTest::newRow("overflowing number") << "1e999";
        QTest::newRow("overflowing product") << "1e300*1e300";
        // A group and a number side by side are not multiplied; an operator has to stand between
        // them.
        QTest::newRow("group glued to number") << "(2)3";
        QTest::newRow("number glued to group") << "2(3)";
    }
    void fails()
    {
        QFETCH(QString, input);
        // Starts as true, so the check below proves that the call itself cleared it.
        bool ok = true;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^evalStr failed: .+")));
        QCOMPARE(Utils::evalStr(input, ok), 0.0);
        QVERIFY(!ok);
    }

    // The first formula breaks off inside an open group; nothing of it may carry over into the
    // next call.
    void noStateBetweenCalls()
    {
        bool ok = false;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^evalStr failed: ")));
        Utils::evalStr(QStringLiteral("(2+"), ok);
        QVERIFY(!ok);
        QCOMPARE(Utils::evalStr(QStringLiteral("2+2"), ok), 4.0);
        QVERIFY(ok);
    }

    // A German machine writes 1,5 but the price fields always use ".".
    void decimalPointWhateverTheLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Returns null when this locale is not installed. The C library then stays as it was, and
        // only the Qt default is tested.
        const char *old = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
        bool ok = false;
        const double v = Utils::evalStr(QStringLiteral("1.5*2"), ok);
        // Both locales are put back before the checks, because a failing check leaves the function
        // at once.
        if (old)
            std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(saved);
        QVERIFY(ok);
        QCOMPARE(v, 3.0);
    }

    void inputIsCapped()
    {
        bool ok = true;
        QString longSum = QStringLiteral("1");
        // Ends at 5001 characters. The sum is valid and would give 2501, so its length is the only
        // reason to refuse it.
        while (longSum.size() < 5000)
            longSum += QStringLiteral("+1");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^evalStr failed: ")));
        QCOMPARE(Utils::evalStr(longSum, ok), 0.0);
        QVERIFY(!ok);

        // Deep nesting fails cleanly instead of running the stack down.
        const QString deep = QString(2000, QLatin1Char('(')) + QLatin1Char('1') + QString(2000, QLatin1Char(')'));
        ok = true;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^evalStr failed: ")));
        Utils::evalStr(deep, ok);
        QVERIFY(!ok);

        // Twenty levels still work, so ordinary nesting is not caught by the limit.
        const QString fine = QString(20, QLatin1Char('(')) + QLatin1Char('1') + QString(20, QLatin1Char(')'));
        QCOMPARE(Utils::evalStr(fine, ok), 1.0);
        QVERIFY(ok);
    }
};

VELA_TEST_MAIN(TestUtilsEval)
#include "tst_utils_eval.moc"
