#pragma once

#include <QStringList>
#include <QUrl>

class CloudComms;
class QMLUtils;
class QObject;
class QQmlApplicationEngine;
class QQmlEngine;
class SavedOrders;
class VelaOrder;

// The main window as a user gets it: the objects it sees under their QML
// names, the registered QML types, the engine's import paths and file
// selector, and qrc:/main.qml. Start-up, the screen tests and the
// benchmarks all build the window through here, so none of them wires a
// copy of its own.
namespace AppWindow {

// The long-lived objects the window's pages call. Not owned; each must
// outlive the engine.
struct Objects
{
    VelaOrder *order = nullptr;
    SavedOrders *savedOrders = nullptr;
    CloudComms *cloudComms = nullptr;
    QMLUtils *qmlUtils = nullptr;
    // The laser-measure object; the window shows its toolbar button only
    // when one is published.
    QObject *btdevice = nullptr;
};

// Makes the saved-order and order models (parented to modelParent) and
// publishes them, publishes the objects and the constant flags, registers
// the QML types (once per process) and prepares the engine's imports.
// Sets AppGlobals::rootContext.
void prepareEngine(QQmlEngine *engine, const Objects &objects, QObject *modelParent);

// The window's QML document.
QUrl mainWindowUrl();

// prepareEngine, then loads the window. False when no window came up; the
// engine's messages are then in errors.
bool load(QQmlApplicationEngine *engine, const Objects &objects, QObject *modelParent, QStringList *errors = nullptr);

} // namespace AppWindow
