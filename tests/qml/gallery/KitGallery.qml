import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import ComboBoxModel 1.0
import "qrc:/qml"
import "qrc:/qml/comps"
import "qrc:/CustomStyles" 1.0

// Every shell component and control of the kit on one page, in the real
// window system with the real web view, to be looked at.
ApplicationWindow {
    id: win
    objectName: "kitGallery"
    width: 1024
    height: 700
    visible: true
    title: Style.apptitle

    readonly property alias webView: web.webView

    header: ToolBar {
        height: 50
        background: Rectangle { color: Style.toolbarbg }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            spacing: 6
            OToolBarButton { objectName: "galleryHome"; text: "Home"; selected: true }
            OToolBarButton { objectName: "galleryCustomer"; text: "Customer" }
            OToolBarButton { objectName: "galleryBluetooth"; text: "Bluetooth"; awsomeTxt: "\uf294" }
            OToolBarButton { objectName: "gallerySettings"; text: "Settings"; enabled: false }
            Item { Layout.fillWidth: true }
            Image {
                Layout.preferredHeight: 40
                Layout.preferredWidth: 180
                fillMode: Image.PreserveAspectFit
                source: "qrc:/Images/VelaTitle.PNG"
            }
            Item { Layout.preferredWidth: 10 }
        }
    }

    ComboBoxModel {
        id: ranges
        comboList: ["", "Roller", "Vertical", "Pro", "Venetian", "Roman", "Pleated", "Panel", "Cellular", "add..."]
    }

    Image {
        anchors.fill: parent
        source: "qrc:/Images/Background.png"
        fillMode: Image.PreserveAspectCrop
        opacity: 0.8
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 16

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 330
            spacing: 10

            RowLayout {
                spacing: 10
                OButton { objectName: "galleryTile"; text: "New Order"; Layout.preferredWidth: 150; Layout.preferredHeight: 60 }
                OButton { objectName: "galleryTileOff"; text: "Send Orders"; enabled: false; Layout.preferredWidth: 150; Layout.preferredHeight: 60 }
            }
            RowLayout {
                spacing: 10
                OButton2 { objectName: "galleryHouse"; text: "Check for new data..." ; Layout.preferredWidth: 200 }
                OButton2 { objectName: "galleryHouseOff"; text: "Off"; enabled: false }
            }
            RowLayout {
                spacing: 8
                OTabButton { objectName: "galleryTab1"; text: "Items"; selected: true }
                OTabButton { objectName: "galleryTab2"; text: "Payments" }
                HelpButton { objectName: "galleryHelp"; info: "Make the application interface larger or smaller. Default is 100%" }
                IconButton { objectName: "galleryIcon"; text: Style.fa_pencil; info: "Edit"; label: "Edit" }
                AddRemoveEdit { objectName: "galleryAre" }
            }
            RowLayout {
                TableHeaderButton { objectName: "galleryHeader1"; text: "Date"; column: 1; selectedColumn: 1 }
                TableHeaderButton { objectName: "galleryHeader2"; text: "Customer name"; column: 2; selectedColumn: 1 }
            }
            OComboBox { objectName: "galleryCombo"; cbmodel: ranges; newItemLabel: "Range"; Layout.fillWidth: true; currentIndex: 1 }
            OTextField { objectName: "galleryField"; placeholderText: "Customer name"; Layout.fillWidth: true }
            TextFieldInteger { objectName: "galleryInteger"; placeholderText: "next number"; Layout.preferredWidth: 150; text: "0042" }
            ORadioButton { objectName: "galleryRadio"; checked: true; text: "Measure the recess, the blind is made to fit inside it"; Layout.fillWidth: true }
            OTextArea2 {
                objectName: "galleryNotes"
                Layout.fillWidth: true
                Layout.preferredHeight: 90
                text: "Notes typed by the fitter <b>stay as typed</b>.\nSecond line.\nThird line.\nFourth line.\nFifth line."
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 10

            OCalendar { objectName: "galleryCalendar"; selectedDate: new Date(today.getFullYear(), today.getMonth(), 3, 12) }

            OWebView {
                id: web
                objectName: "galleryWeb"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 200
                orderID: "260101-ann-1"
                html: "<html><body style='font-family:sans-serif'><h2>Quote 260101-ann-1</h2><p>Roller blind, 1200 x 1500 mm: &pound;120.00</p></body></html>"
            }
        }
    }
}
