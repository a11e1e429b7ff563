// The formula evaluator of the price fields: any bytes as a typed formula.
//
// Always: a failure is 0 with a non-empty reason, a success is a finite
// number, and blanks never matter. A formula that evaluates keeps its value
// when it is multiplied by 1 and, when not negative, when it is put in
// parentheses or replaced by its own value written out in full.

#include "fuzzsupport.h"
#include "utils.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int kMaxLength = 4096; // longer formulas are refused as pasted rubbish
constexpr int kMaxNesting = 64;

struct Result
{
    bool ok = false;
    double value = 0;
    QString error;
};

Result eval(const QByteArray &text)
{
    Result r;
    r.value = Utils::evalExpr(text, &r.ok, &r.error);
    FUZZ_CHECK(r.ok ? std::isfinite(r.value) : (r.value == 0 && !r.error.isEmpty()),
               QString::fromUtf8(text) + QStringLiteral(" -> ") + QString::number(r.value) + QLatin1Char(' ') + r.error);
    return r;
}

bool same(const Result &a, const Result &b)
{
    return a.ok == b.ok && (!a.ok || a.value == b.value);
}

int nesting(const QByteArray &text)
{
    int depth = 0;
    int deepest = 0;
    for (char c : text) {
        if (c == '(')
            deepest = qMax(deepest, ++depth);
        else if (c == ')')
            --depth;
    }
    return deepest;
}

QString show(const QByteArray &text, const Result &r)
{
    return QString::fromUtf8(text) + QStringLiteral(" -> ") + (r.ok ? QString::number(r.value, 'g', 17) : r.error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const Result r = eval(text);

    // The QML entry point converts through UTF-8: for text that survives
    // that conversion it is the same evaluation.
    if (QString::fromUtf8(text).toUtf8() == text) {
        bool ok = false;
        const double v = Utils::evalStr(QString::fromUtf8(text), ok);
        FUZZ_CHECK(ok == r.ok && (!ok || v == r.value) && (ok || v == 0), show(text, r));
    }

    if (text.size() < kMaxLength) {
        QByteArray spaced = text;
        spaced.insert(size ? int(data[0] % (size + 1)) : 0, ' ');
        FUZZ_CHECK(same(eval(spaced), r), show(text, r));
    }

    if (!r.ok || text.size() > kMaxLength - 2)
        return 0;

    const QByteArray timesOne = text + "*1";
    FUZZ_CHECK(same(eval(timesOne), r), show(timesOne, eval(timesOne)) + QStringLiteral(" vs ") + show(text, r));

    if (r.value < 0)
        return 0;

    QByteArray compact = text;
    compact.replace(' ', QByteArray());
    if (nesting(compact) < kMaxNesting) {
        const QByteArray grouped = '(' + text + ')';
        FUZZ_CHECK(same(eval(grouped), r), show(grouped, eval(grouped)) + QStringLiteral(" vs ") + show(text, r));
    }

    // Written out in plain decimals (no exponent sign, which would read as
    // an operator), the shortest form that reads back to the same double.
    char buffer[1200];
    const auto written = std::to_chars(buffer, buffer + sizeof(buffer), r.value, std::chars_format::fixed);
    FUZZ_CHECK(written.ec == std::errc(), show(text, r));
    const QByteArray plain(buffer, int(written.ptr - buffer));
    FUZZ_CHECK(same(eval(plain), r), show(plain, eval(plain)) + QStringLiteral(" vs ") + show(text, r));
    return 0;
}
