import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "btpopup.js" as Rules

// Finds and connects a laser distance meter. Opening it scans (the link
// connects the first supported meter it finds); every message of the link
// is kept in the log, so a fitter can see what happened on the way. The
// window loads it when asked for and unloads it when it closes.
Dialog {
    id: dlg
    objectName: "btDevicePopup"

    // The laser measure link (btdevice).
    property var link: typeof btdevice !== "undefined" ? btdevice : null
    readonly property int linkState: link ? link.state : 0
    property string log: ""

    // The dialog's own sizes.
    readonly property int widest: 360
    readonly property int logHeight: 90
    readonly property int logFontSize: 12
    readonly property int busySize: 32
    readonly property int listHeight: 280
    readonly property int nameFontSize: 16

    width: Math.min(parent ? parent.width : widest, widest)
    height: width
    modal: true
    focus: true
    padding: 12
    topPadding: 8

    onAboutToShow: {
        log = ""
        scanButton.forceActiveFocus()
        if (link)
            link.startDeviceDiscovery()
    }

    Connections {
        target: dlg.link
        function onMessageChanged(message) { dlg.log = Rules.appendLine(dlg.log, message) }
    }

    // Connecting and disconnecting run after the click has returned: a
    // disconnection empties the list whose row was clicked, and the link's
    // first answers may come before the click is done.
    Timer {
        id: actionTimer
        objectName: "btActionTimer"
        interval: 10
        property string address
        property bool disconnecting: false
        onTriggered: {
            if (!dlg.link)
                return
            if (disconnecting)
                dlg.link.disconnectFromDevice()
            else
                dlg.link.connectToDevice(address)
        }
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "btTitle"
                text: "Connect to a Leica laser distance meter"
                font.bold: true
                font.pixelSize: Style.textSize
                color: Style.darkGrey
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            ToolButton {
                objectName: "btCloseButton"
                text: "Close"
                Accessible.name: text
                font.pixelSize: Style.textSize
                onClicked: dlg.close()
            }
        }

        ScrollView {
            id: logView
            Layout.fillWidth: true
            Layout.preferredHeight: dlg.logHeight
            Layout.minimumHeight: dlg.logHeight
            clip: true
            TextArea {
                id: logArea
                objectName: "btLog"
                Accessible.name: "Bluetooth messages"
                readOnly: true
                text: dlg.log
                wrapMode: TextEdit.Wrap
                font.pixelSize: dlg.logFontSize
                selectByMouse: true
                // The newest message in view.
                onTextChanged: cursorPosition = length
                background: Rectangle {
                    color: Style.veryLightGrey
                    border.color: Style.midGrey
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                id: scanButton
                objectName: "btScanButton"
                text: "Scan for devices..."
                Accessible.name: text
                font.pixelSize: Style.textSize
                enabled: dlg.link !== null && Rules.scanEnabled(dlg.linkState)
                onClicked: dlg.link.startDeviceDiscovery()
            }
            BusyIndicator {
                objectName: "btBusy"
                running: Rules.busy(dlg.linkState)
                visible: running
                Layout.preferredWidth: dlg.busySize
                Layout.preferredHeight: dlg.busySize
            }
            Item { Layout.fillWidth: true }
        }

        ListView {
            id: deviceList
            objectName: "btDeviceList"
            Layout.fillWidth: true
            // The room the dialog leaves, at most 280.
            Layout.fillHeight: true
            Layout.maximumHeight: dlg.listHeight
            clip: true
            spacing: 4
            model: dlg.link ? dlg.link.devicesList : []
            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: RowLayout {
                objectName: "btDeviceRow"
                width: deviceList.width
                spacing: 8
                Label {
                    objectName: "btDeviceName"
                    text: modelData ? modelData.deviceName : ""
                    font.pointSize: dlg.nameFontSize
                    color: Rules.nameColour(dlg.linkState)
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "btConnectButton"
                    text: Rules.rowButtonText(dlg.linkState)
                    Accessible.name: text + " " + (modelData ? modelData.deviceName : "")
                    font.pixelSize: Style.textSize
                    enabled: Rules.rowButtonEnabled(dlg.linkState)
                    onClicked: {
                        actionTimer.disconnecting = dlg.linkState === Rules.Ready
                        actionTimer.address = modelData ? modelData.deviceAddress : ""
                        actionTimer.start()
                    }
                }
            }
        }
    }
}
