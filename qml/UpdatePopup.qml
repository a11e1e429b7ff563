import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "mainwindow.js" as Logic

// Offers the new version the version check found. A forced update leaves
// only "Update" or leaving the application.
Popup {
    id: popup
    objectName: "updatePopup"
    property string message
    property bool forced: false
    property bool downloading: false

    // "Later"/"Okay" on a forced update.
    signal quitRequested()
    signal installRequested()

    width: 300
    height: 200
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    function offer(result) {
        var o = Logic.updateOffer(result)
        if (!o.show)
            return false
        message = o.message
        forced = o.forced
        downloading = false
        open()
        return true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        focus: true
        // Enter takes the update; Escape puts it off, which a forced update
        // does not allow (only its buttons answer it).
        Keys.onReturnPressed: if (updateButton.visible) updateButton.clicked()
        Keys.onEnterPressed: if (updateButton.visible) updateButton.clicked()
        Keys.onEscapePressed: if (!popup.forced && !popup.downloading) popup.close()
        Label {
            objectName: "updateMessage"
            text: popup.downloading ? "Downloading..." : popup.message
            wrapMode: Text.WordWrap
            font.pixelSize: Style.textSize - 2
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Button {
                id: updateButton
                objectName: "updateButton"
                text: "Update"
                Accessible.name: text
                visible: !popup.downloading
                onClicked: {
                    popup.downloading = true
                    popup.installRequested()
                    // The request returns only when the installer could not
                    // be fetched or started (the user was told why): the
                    // offer stands again, so the window is not left locked
                    // behind a popup without buttons.
                    popup.downloading = false
                }
            }
            Button {
                objectName: "laterButton"
                text: popup.forced ? "Okay" : "Later"
                Accessible.name: text
                visible: !popup.downloading
                onClicked: {
                    if (popup.forced)
                        popup.quitRequested()
                    else
                        popup.close()
                }
            }
        }
    }
}
