/*
 * Gives the shared pointers and the catalogue flag their single definition and start values.
 */
#include "appglobals.h"

namespace AppGlobals {
VelaOrder *currentOrder = nullptr;
SavedOrders *savedOrders = nullptr;
CloudComms *cloudComms = nullptr;
ProductDb *productDb = nullptr;
QQmlContext *rootContext = nullptr;
LogRotate *logWriter = nullptr;
} // namespace AppGlobals

bool nonLocalCatalogue = false;
