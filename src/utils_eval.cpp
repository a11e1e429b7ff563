#include "utils.h"

#include <QDebug>

#include <charconv>
#include <cmath>

namespace {

// A formula typed into a price field is a few dozen characters; anything far
// longer is pasted rubbish and is refused before it is parsed.
constexpr int kMaxExpressionLength = 4096;
constexpr int kMaxNesting = 64;

// Recursive descent over the blank-free text:
//   sum     := product (("+" | "-") product)*
//   product := operand (("*" | "x" | "/") operand)*
//   operand := "(" sum ")" | number
// Both loops fold from the left, so 8-2-1 is 5 and 6/2*3 is 9, and every
// intermediate value keeps full double precision.
class Parser
{
public:
    explicit Parser(const QByteArray &text) : m_text(text) {}

    bool run(double &result)
    {
        if (!sum(result))
            return false;
        // Text left after a whole formula ("2+3)", "2(3)") is refused, not
        // dropped or glued to a digit: the price must be what was typed.
        if (m_pos < m_text.size())
            return fail(m_text.at(m_pos) == ')' ? QStringLiteral("unmatched )")
                                                : QStringLiteral("operator expected at position %1").arg(m_pos));
        return true;
    }

    QString error() const { return m_error; }

private:
    static bool isOperator(char c)
    {
        return c == '+' || c == '-' || c == '*' || c == 'x' || c == '/' || c == '(' || c == ')';
    }

    bool fail(const QString &message)
    {
        if (m_error.isEmpty())
            m_error = message;
        return false;
    }

    bool checked(double value, double &out)
    {
        if (!std::isfinite(value))
            return fail(QStringLiteral("result is not a finite number"));
        out = value;
        return true;
    }

    bool sum(double &out)
    {
        double left = 0;
        if (!product(left))
            return false;
        while (m_pos < m_text.size() && (m_text.at(m_pos) == '+' || m_text.at(m_pos) == '-')) {
            const char op = m_text.at(m_pos++);
            double right = 0;
            if (!product(right))
                return false;
            if (!checked(op == '+' ? left + right : left - right, left))
                return false;
        }
        out = left;
        return true;
    }

    bool product(double &out)
    {
        double left = 0;
        if (!operand(left))
            return false;
        while (m_pos < m_text.size()
               && (m_text.at(m_pos) == '*' || m_text.at(m_pos) == 'x' || m_text.at(m_pos) == '/')) {
            const char op = m_text.at(m_pos++);
            double right = 0;
            if (!operand(right))
                return false;
            if (op == '/' && right == 0)
                return fail(QStringLiteral("division by zero"));
            if (!checked(op == '/' ? left / right : left * right, left))
                return false;
        }
        out = left;
        return true;
    }

    bool operand(double &out)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == '(') {
            if (++m_depth > kMaxNesting)
                return fail(QStringLiteral("expression nested too deeply"));
            ++m_pos;
            double inner = 0;
            if (!sum(inner))
                return false;
            if (m_pos >= m_text.size() || m_text.at(m_pos) != ')')
                return fail(QStringLiteral("( without its )"));
            ++m_pos;
            --m_depth;
            // There is no unary minus, so no operand may be negative: a group
            // of negative value is refused as "2*-3" is.
            if (inner < 0)
                return fail(QStringLiteral("negative value where a number is needed"));
            if (m_pos < m_text.size() && !isOperator(m_text.at(m_pos)))
                return fail(QStringLiteral("operator expected after )"));
            out = inner;
            return true;
        }
        return number(out);
    }

    // The operand runs to the next operator; like the C conversion, its
    // longest leading number counts and the rest is ignored ("1.2.3" is
    // 1.2, "2e3" is 2000). The decimal point is always ".".
    bool number(double &out)
    {
        int end = m_pos;
        while (end < m_text.size() && !isOperator(m_text.at(end)))
            ++end;
        // A view into the text: price grids evaluate many formulas.
        const QByteArray token = QByteArray::fromRawData(m_text.constData() + m_pos, end - m_pos);
        m_pos = end;

        int i = 0;
        while (i < token.size() && (token.at(i) == '\t' || token.at(i) == '\n' || token.at(i) == '\r'
                                    || token.at(i) == '\v' || token.at(i) == '\f'))
            ++i;
        const int start = i;
        int digits = 0;
        while (i < token.size() && token.at(i) >= '0' && token.at(i) <= '9') {
            ++i;
            ++digits;
        }
        if (i < token.size() && token.at(i) == '.') {
            ++i;
            while (i < token.size() && token.at(i) >= '0' && token.at(i) <= '9') {
                ++i;
                ++digits;
            }
        }
        if (digits == 0)
            return fail(token.isEmpty() ? QStringLiteral("number expected")
                                        : QStringLiteral("no number in \"%1\"").arg(QString::fromUtf8(token)));
        if (i < token.size() && (token.at(i) == 'e' || token.at(i) == 'E')) {
            int j = i + 1;
            while (j < token.size() && token.at(j) >= '0' && token.at(j) <= '9')
                ++j;
            if (j > i + 1)
                i = j;
        }
        // from_chars is the C conversion without the locale: "." always.
        double value = 0;
        const auto res = std::from_chars(token.constData() + start, token.constData() + i, value);
        if (res.ec != std::errc() || !std::isfinite(value))
            return fail(QStringLiteral("number out of range"));
        out = value;
        return true;
    }

    QByteArray m_text;
    int m_pos = 0;
    int m_depth = 0;
    QString m_error;
};

} // namespace

double Utils::evalExpr(const QByteArray &text, bool *ok, QString *error)
{
    auto failWith = [&](const QString &message) {
        if (ok)
            *ok = false;
        if (error)
            *error = message;
        return 0.0;
    };
    if (text.size() > kMaxExpressionLength)
        return failWith(QStringLiteral("expression too long"));
    QByteArray compact = text;
    if (compact.contains(' '))
        compact.replace(' ', QByteArray());
    Parser parser(compact);
    double result = 0;
    if (!parser.run(result))
        return failWith(parser.error());
    if (ok)
        *ok = true;
    return result;
}

double Utils::evalStr(const QString &expression, bool &ok)
{
    QString error;
    const double result = evalExpr(expression.toUtf8(), &ok, &error);
    if (!ok) {
        qDebug().noquote() << QStringLiteral("evalStr failed: ") + error;
        return 0;
    }
    return result;
}
