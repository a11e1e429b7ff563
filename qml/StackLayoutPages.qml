import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The main window's pages by name.
StackLayout {
    id: stack
    property string current: "Home"
    readonly property var names: ["Home", "Customer"]
    currentIndex: Math.max(0, names.indexOf(current))

    Page {
        objectName: "homePage"
        title: "Home"
        Label { anchors.centerIn: parent; text: "Home"; font.pixelSize: 24 }
    }
    Page {
        objectName: "customerPage"
        title: "Customer"
        Label { anchors.centerIn: parent; text: "Customer"; font.pixelSize: 24 }
    }
}
