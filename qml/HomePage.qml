import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "mainwindow.js" as Logic

// The Home page: the three order buttons, the partner site button, the
// help box and the advertisement panel beside it. The window decides what
// each action does.
Item {
    id: home
    objectName: "homePage"

    // Setting cuo_b: the account works with the partner site.
    property bool partnerShown: false
    // Setting showlogs_b.
    property bool logsShown: true
    readonly property int columns: Logic.homeColumns(width)
    readonly property int buttonMinWidth: 190
    readonly property int helpBoxWidth: 200

    signal newOrder()
    signal viewOrders()
    signal sendOrders()
    signal partnerSite()
    signal supportPortal()
    signal contactUs()
    signal showLogs()
    signal releaseNotes()

    Image {
        objectName: "homeBackground"
        anchors.fill: parent
        source: "qrc:/Images/Background.png"
        fillMode: Image.PreserveAspectCrop
        opacity: 0.8
    }

    GridLayout {
        id: buttons
        objectName: "homeButtons"
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round(home.height * 50 / 768)
        columns: home.columns
        columnSpacing: Style.pageMargin
        rowSpacing: Style.pageMargin

        OButton2 {
            id: newOrderButton
            objectName: "newOrderButton"
            text: "New Order"
            Accessible.name: text
            font.pixelSize: Style.largeSize
            Layout.minimumWidth: home.buttonMinWidth
            Layout.minimumHeight: Style.buttonHeight
            Layout.fillWidth: true
            onClicked: home.newOrder()
        }
        OButton2 {
            objectName: "viewOrdersButton"
            text: "View Orders"
            Accessible.name: text
            font.pixelSize: Style.largeSize
            Layout.minimumWidth: home.buttonMinWidth
            Layout.minimumHeight: Style.buttonHeight
            Layout.fillWidth: true
            onClicked: home.viewOrders()
        }
        OButton2 {
            objectName: "sendOrdersButton"
            text: "Send Orders"
            Accessible.name: text
            font.pixelSize: Style.largeSize
            Layout.minimumWidth: home.buttonMinWidth
            Layout.minimumHeight: Style.buttonHeight
            Layout.fillWidth: true
            onClicked: home.sendOrders()
        }

        AbstractButton {
            id: partnerButton
            objectName: "partnerSiteButton"
            Accessible.name: "Partner site"
            visible: home.partnerShown
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Layout.columnSpan: home.columns
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Style.pageMargin - buttons.rowSpacing
            Layout.preferredWidth: 100
            Layout.preferredHeight: 66.7
            background: Rectangle {
                radius: Style.buttonRadius
                color: "transparent"
                border.color: Style.orange
                border.width: partnerButton.hovered ? 2 : 1
            }
            contentItem: Item {
                Image {
                    anchors.fill: parent
                    anchors.margins: 4
                    source: "qrc:/Images/cuologo_dark.png"
                    fillMode: Image.PreserveAspectFit
                }
                Rectangle {
                    anchors.fill: parent
                    radius: Style.buttonRadius
                    color: partnerButton.pressed ? Style.pressVeil : Style.lightVeil
                    visible: partnerButton.pressed || partnerButton.hovered
                }
            }
            onClicked: home.partnerSite()
        }
    }

    Rectangle {
        id: helpBox
        objectName: "helpBox"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Style.pageMargin
        width: home.helpBoxWidth
        height: helpLinks.implicitHeight + 20
        color: Qt.rgba(1, 1, 1, 2 / 3)
        radius: 5
        border.color: Style.orange
        border.width: 2
        visible: buttons.visible

        ColumnLayout {
            id: helpLinks
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            TextLink {
                objectName: "supportPortalLink"
                text: "Support Portal..."
                onClicked: home.supportPortal()
            }
            TextLink {
                objectName: "contactUsLink"
                text: "Contact Us..."
                onClicked: home.contactUs()
            }
            TextLink {
                objectName: "logsLink"
                text: "logs"
                visible: home.logsShown
                onClicked: home.showLogs()
            }
            TextLink {
                objectName: "releaseNotesLink"
                text: "Release Notes"
                onClicked: home.releaseNotes()
            }
        }
    }

    // The advertisement panel, in its narrow form, beside the help box.
    PageLoader {
        id: advertisement
        objectName: "advertisementLoader"
        page: "comps/Advertisement.qml"
        active: true
        anchors.left: helpBox.right
        anchors.right: parent.right
        anchors.top: helpBox.top
        anchors.bottom: helpBox.bottom
        anchors.leftMargin: Style.pageMargin
        anchors.rightMargin: Style.pageMargin
        visible: helpBox.visible
        onLoaded: {
            if (!pageAvailable)
                return
            item.fat = false
            item.fillMode = Image.PreserveAspectFit
            item.horizontalAlignment = Image.AlignLeft
        }
    }

    function focusFirst() {
        newOrderButton.forceActiveFocus()
    }
}
