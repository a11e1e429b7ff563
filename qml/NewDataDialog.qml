import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "mainwindow.js" as Logic

// Asks whether to download the new account data the data check found,
// then shows how the download went.
Popup {
    id: dlg
    objectName: "newDataDialog"
    property int inStock: 0
    // 0 asking, 1 downloading, 2 done
    property int phase: 0
    property string outcome
    property bool success: false
    // The cloud job object; download() runs its data download.
    property var comms: null

    width: 400
    x: parent ? Math.round((parent.width - width) / 2) : 0
    // At the top of the page, below the toolbar.
    y: Style.dialogTop
    modal: true
    focus: true
    // Escape answers No (or closes once the outcome shows); a click beside
    // the dialog does nothing.
    closePolicy: Popup.CloseOnEscape

    function ask(n) {
        inStock = n
        phase = 0
        outcome = ""
        success = false
        open()
    }

    // A "Cancel" before the download started stops it from starting.
    onClosed: downloadTimer.stop()

    Timer {
        id: downloadTimer
        interval: 10
        onTriggered: {
            dlg.comms.asyncCheckForData()
            var o = Logic.downloadOutcome(dlg.comms.lastMessage())
            dlg.outcome = o.text
            dlg.success = o.success
            dlg.phase = 2
        }
    }

    // Enter answers Yes, and closes the dialog once the outcome shows; on
    // the answer beside Yes, reached by Tab, it gives that answer.
    function enter() {
        if (noButton.activeFocus)
            noButton.clicked()
        else if (phase === 0)
            yesButton.clicked()
        else if (phase === 2)
            close()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        focus: true
        Keys.onReturnPressed: dlg.enter()
        Keys.onEnterPressed: dlg.enter()
        Label {
            objectName: "newDataQuestion"
            text: Logic.newDataQuestion(dlg.inStock)
            wrapMode: Text.WordWrap
            font.pixelSize: Style.textSize
            font.bold: true
            Layout.fillWidth: true
        }
        Label {
            objectName: "newDataProgressText"
            text: "Downloading"
            visible: dlg.phase === 1
            font.pixelSize: Style.textSize
        }
        ProgressBar {
            objectName: "newDataProgress"
            indeterminate: true
            visible: dlg.phase === 1
            Layout.fillWidth: true
        }
        Label {
            objectName: "newDataOutcome"
            text: dlg.outcome
            visible: dlg.phase === 2
            color: dlg.success ? Style.successColour : Style.textBlack
            wrapMode: Text.WordWrap
            font.pixelSize: Style.textSize
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            Button {
                id: yesButton
                objectName: "newDataYes"
                text: "Yes"
                Accessible.name: text
                enabled: dlg.phase === 0
                Layout.preferredWidth: 150
                onClicked: {
                    dlg.phase = 1
                    downloadTimer.start()
                }
            }
            Button {
                id: noButton
                objectName: "newDataNo"
                text: dlg.phase === 0 ? "No" : (dlg.phase === 1 ? "Cancel" : "Close")
                Accessible.name: text
                // The answers side by side are one size.
                Layout.preferredWidth: yesButton.Layout.preferredWidth
                onClicked: dlg.close()
            }
        }
    }
}
