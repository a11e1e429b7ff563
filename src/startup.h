#pragma once

#include "appwindow.h"

#include <QByteArray>
#include <QString>

#include <memory>

class CloudComms;
class QSplashScreen;
class SavedOrders;
class VelaOrder;

// Pieces of the start-up and exit sequence that main() runs in order.
namespace Startup {

// The bytes of the application name; also the single-instance key.
QByteArray appNameBytes();

// Step 2: organisation and application names, nonLocalCatalogue, Utils::appName.
void nameApplication();

// Step 3: reads `scale` (percent) through a plain QSettings of the
// application and sets QT_SCALE_FACTOR only when 50 < scale < 200.
// Returns the factor text that was set, or an empty text.
QString applyScaleSetting();

// Step 6: the splash screen on the screen holding the last window position.
QSplashScreen *showSplash();

// Step 9: the three info lines on version, system and SSL.
void logStartInfo();

// Step 10: the product-list prefixes from the local partner supplier file
// (`promotedTags`, default "[P]", "[N]"); a missing entry leaves its prefix
// empty.
void readPartnerSuppliers();

// The current order and the saved-order lists, made once the cloud
// link exists, put into AppGlobals with it, and the link told of the order.
// They go in the reverse order, each taken out of AppGlobals first, so that
// nothing run at exit reaches one already deleted; the window that shows
// them must be gone before.
class CoreObjects
{
public:
    explicit CoreObjects(std::unique_ptr<CloudComms> cloudComms);
    ~CoreObjects();
    CoreObjects(const CoreObjects &) = delete;
    CoreObjects &operator=(const CoreObjects &) = delete;

    VelaOrder *order() const { return m_order.get(); }
    SavedOrders *savedOrders() const { return m_savedOrders.get(); }
    CloudComms *cloudComms() const { return m_cloudComms.get(); }
    // The window's objects with these three filled in.
    AppWindow::Objects windowObjects() const;

private:
    std::unique_ptr<CloudComms> m_cloudComms;
    std::unique_ptr<VelaOrder> m_order;
    std::unique_ptr<SavedOrders> m_savedOrders;
};

// Exit steps 1 and 2: record the launched version; after a non-zero code ask
// for verbose logging at the next start unless a larger value is stored.
void recordExit(int exitCode);

} // namespace Startup
