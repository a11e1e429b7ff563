import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0

// Stands in for a page that is not part of this build yet, so that the
// window's navigation works and says what the page will hold.
Page {
    id: page
    property string heading
    property string description

    background: Rectangle { color: Style.veryLightGrey }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 520)
        spacing: 12
        Label {
            objectName: "pendingHeading"
            text: page.heading
            font.pixelSize: Style.largeSize + 6
            font.bold: true
            color: Style.darkGrey
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "pendingDescription"
            text: page.description
            font.pixelSize: Style.textSize
            color: Style.darkishGrey
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
}
