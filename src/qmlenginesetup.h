#pragma once

#include <QString>

class QQmlEngine;

// What any QML engine needs before it can load the application's pages: the
// compiled-in resources, the import paths, the file selectors and the fonts.
// The window, the QML tests and the benchmarks all go through prepare(), so
// each loads exactly the files and fonts a user gets.
namespace QmlEngineSetup {

// Registers the resources (pages, styles, images, fonts, the control style
// file) compiled into the library. Safe to call more than once; prepare()
// calls it, and so may code that reads a resource before any engine exists.
void initResources();

// Adds the icon font of the resources to the application's fonts (once) and
// returns its family name, empty when the font could not be read.
QString loadIconFont();

// Import paths for "qrc:/" modules, the "qt" + major version file selector
// (so qml/+qt5/ forms replace their placeholders) and the fonts.
void prepare(QQmlEngine *engine);

// The extra file selector that prepare() installs.
QString versionSelector();

} // namespace QmlEngineSetup
