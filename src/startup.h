#pragma once

#include <QByteArray>
#include <QString>

class QSplashScreen;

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

// Exit steps 1 and 2: record the launched version; after a non-zero code ask
// for verbose logging at the next start unless a larger value is stored.
void recordExit(int exitCode);

} // namespace Startup
