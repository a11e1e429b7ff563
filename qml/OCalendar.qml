import QtQuick 2.15

// The month calendar is qml/+qt5/OCalendar.qml, which the engine's "qt5"
// file selector puts in place of this file.
Item {
}
