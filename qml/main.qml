import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: "Vela Mobile"
    width: 1024
    height: 700
    visible: true

    StackView {
        id: pages
        objectName: "pages"
        anchors.fill: parent
        initialItem: Page {
            objectName: "homePage"
            title: "Home"
            Label {
                anchors.centerIn: parent
                text: "Home"
                font.pixelSize: 24
            }
        }
    }

    // The first frame tells a waiting test or benchmark that the window is up.
    property bool firstFrameSeen: false
    onFrameSwapped: {
        if (!firstFrameSeen) {
            firstFrameSeen = true
            console.info("main window first frame")
        }
    }
}
