#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

class VelaOrder;

// What every fuzz target shares: one application object, an isolated home
// and data folder, a quiet log, and the check that stops the run on a
// broken invariant (libFuzzer keeps the input that did it).
namespace FuzzSupport {

// Once per process: isolated HOME, the application object, the settings
// store and the data folder of Utils::init in a fresh temporary folder.
// Log output is dropped (VELA_FUZZ_VERBOSE=1 shows it) since a reader that
// logs every refusal would spend its time writing to the terminal.
void init(int *argc, char ***argv);

// init() for the targets that read order files, with a fixed clock (noon on
// 14 May 2024), so the dates an order writes are the same on every run, and
// the user ID "fz" that new order IDs carry.
void initOrderRun(int *argc, char ***argv);
// The order a target drives, with its models; it lives to the end of the run.
VelaOrder *makeOrder();
// Empties the orders folder and makes its state folders again.
void resetOrdersFolder();
// Stops the run unless every figure the order shows is a finite number: its
// money fields and payments, each item's prices and customer discount, the
// money cells of its review rows, and the totals, margins and trade costs
// worked out from them (which it leaves worked out).
void checkFiguresFinite(VelaOrder *order, const QString &how);

// Money as its text with 2 decimals, read back.
double cents(double value);

// The price settings' rounding switches, read by their plain rule: up to the
// next .99 of the cent a value stands for, with round00 to the next whole
// unit, with roundDown to the .99 below or the whole unit; tiny amounts and
// credits stay as they are.
struct Rounding
{
    bool doRound = false;
    bool roundDown = false;
    bool round00 = false;
};
double plainRound(double value, const Rounding &r);

// A fresh temporary folder of the run, outside the data folder.
QString scratchFolder();

// The text of the last critical or warning message since resetMessages().
QString lastProblem();
void resetMessages();

[[noreturn]] void fail(const char *file, int line, const char *condition, const QString &detail);

// Every entry below `folder` (files, folders and links, hidden ones too), as
// paths relative to it, sorted; links are listed and not followed.
QStringList entriesBelow(const QString &folder);
// Every regular file below `folder` with its bytes, as "path\n" + bytes
// blocks in path order, for comparing whole trees.
QByteArray treeContent(const QString &folder);
// Every entry of the data folder outside its orders folder, as
// entriesBelow gives them: what order work must leave alone.
QStringList outsideOrders();
// Removes everything inside `folder` and keeps the folder itself.
void emptyFolder(const QString &folder);

// Writes the bytes as the file at path, making its folder first; an input
// that cannot be put in place stops the run, as no check could hold then.
void writeFile(const QString &path, const QByteArray &bytes);

// The fuzz input as bytes, without copying.
inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
}

} // namespace FuzzSupport

// Stops the run when an invariant does not hold, naming it and the detail.
#define FUZZ_CHECK(condition, detail)                                              \
    do {                                                                           \
        if (!(condition))                                                          \
            FuzzSupport::fail(__FILE__, __LINE__, #condition, (detail));           \
    } while (false)

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
