#pragma once

class VelaOrder;
class SavedOrders;
class CloudComms;
class ProductDb;
class LogRotate;
class QQmlContext;

// Process-wide objects that main() creates once and every subsystem reads.
// Each stays null until main() (or a test) sets it.
namespace AppGlobals {
extern VelaOrder *currentOrder;
extern SavedOrders *savedOrders;
extern CloudComms *cloudComms;
extern ProductDb *productDb;
extern QQmlContext *rootContext;
extern LogRotate *logWriter;
} // namespace AppGlobals

// True while a catalogue other than "Local" is selected.
extern bool nonLocalCatalogue;
