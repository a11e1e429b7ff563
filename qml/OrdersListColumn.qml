import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "orderslist.js" as Logic

// One list of the orders page: a heading bar (with the list's own buttons
// beside the heading) over the saved orders of one or two states, grouped
// by day. A row's menu button asks the page for the row menu; a click on
// the rest of the row asks for the order's information. With the keyboard
// the list is one Tab stop: the arrows move between rows, Enter shows the
// information and Space opens the menu.
ColumnLayout {
    id: column

    property string heading
    property var listModel: null
    // Today's day heading (drawn in the today colour).
    property string today
    property int theme: Style.theme
    // The row menus open only while no cloud work runs.
    property bool menusEnabled: true
    readonly property alias view: list
    // The column's own buttons, shown right of the heading.
    property alias extras: extrasRow.data

    // `order` is the row as it was listed: orderID, orderState, confirmed,
    // pif, fitting, custAddr. `source` is the item the request came from;
    // x and y are in its coordinates.
    // byKey: asked for from the keyboard, which the menu then takes.
    signal menuRequested(var order, Item source, bool byKey)
    signal infoRequested(var order, Item source, real x, real y)

    spacing: 0

    function rowOrder(m) {
        return {
            orderID: m.orderID,
            orderState: m.orderState,
            confirmed: m.confirmed,
            pif: m.pif,
            fitting: m.fitting,
            custAddr: m.custAddr
        }
    }

    function labelColour(role) {
        switch (role) {
        case "supplier":
            return Style.purple
        case "grey":
            return Style.darkGrey
        case "paid":
            return Style.paidClr
        case "fitting":
            return Style.fittingClr
        }
        return Style.notafitting
    }

    Rectangle {
        objectName: column.objectName + "Heading"
        Layout.fillWidth: true
        // One height for every list, whatever buttons stand beside a heading.
        implicitHeight: Style.buttonHeight
        color: Style.darkBase

        RowLayout {
            id: headingRow
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 6
            Label {
                objectName: column.objectName + "Title"
                text: column.heading
                color: Style.textColor
                font.pixelSize: Style.largeSize
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            RowLayout {
                id: extrasRow
                spacing: 4
            }
        }
    }

    ListView {
        id: list
        objectName: column.objectName + "View"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: column.listModel
        activeFocusOnTab: true
        boundsBehavior: Flickable.StopAtBounds
        Accessible.role: Accessible.List
        Accessible.name: column.heading

        ScrollBar.vertical: ScrollBar {
            objectName: column.objectName + "ScrollBar"
        }

        section.property: "sortDate_s"
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            readonly property bool isToday: Logic.isTodayHeading(section, column.today)
            objectName: "dayHeading:" + section
            width: ListView.view.width
            height: Style.rowHeight
            color: isToday ? Style.todaycolor : Style.darkBase
            Label {
                anchors.fill: parent
                anchors.leftMargin: 8
                verticalAlignment: Text.AlignVCenter
                text: section
                color: parent.isToday ? Style.textBlack : "white"
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Keys.onReturnPressed: if (currentItem) currentItem.showInfo()
        Keys.onEnterPressed: if (currentItem) currentItem.showInfo()
        Keys.onSpacePressed: if (currentItem) currentItem.showMenu(true)
        Keys.onMenuPressed: if (currentItem) currentItem.showMenu(true)

        delegate: Rectangle {
            id: row
            readonly property string label: Logic.rowLabel(model.custAddr, model.orderID)

            function showInfo() {
                column.infoRequested(column.rowOrder(model), row, menuButton.width, row.height / 2)
            }
            function showMenu(byKey) {
                if (column.menusEnabled)
                    column.menuRequested(column.rowOrder(model), menuButton, byKey === true)
            }

            objectName: "row:" + model.orderState + ":" + model.orderID
            width: ListView.view.width
            implicitHeight: Math.max(Style.rowHeight, rowContent.implicitHeight + 4)
            color: ListView.isCurrentItem && list.activeFocus ? Style.lightGrey : Style.fieldFill
            border.color: rowMouse.containsMouse ? Style.orange : "transparent"
            border.width: 2
            Accessible.role: Accessible.ListItem
            Accessible.name: (model.appTime !== "" ? model.appTime + " " : "") + label

            RowLayout {
                id: rowContent
                anchors.fill: parent
                anchors.leftMargin: 2
                anchors.rightMargin: 4
                spacing: 4

                ToolButton {
                    id: menuButton
                    objectName: "menuButton:" + model.orderState + ":" + model.orderID
                    text: Style.fa_bars
                    font.family: Style.iconFont
                    font.pixelSize: Style.iconSize
                    implicitWidth: Style.toolButtonSize
                    implicitHeight: Style.toolButtonSize
                    padding: 0
                    enabled: column.menusEnabled
                    focusPolicy: Qt.NoFocus
                    Accessible.name: "Menu of " + row.label
                    onClicked: row.showMenu()
                }
                Label {
                    objectName: "appTime"
                    visible: model.appTime !== ""
                    text: model.appTime
                    color: Style.darkGrey
                    font.pixelSize: Style.textSize
                }
                Label {
                    objectName: "paidMark"
                    visible: model.pif
                    text: Style.fa_check
                    font.family: Style.iconFont
                    font.pixelSize: Style.textSize
                    color: Style.paidClr
                    Accessible.name: "Paid in full"
                }
                Label {
                    id: rowLabel
                    objectName: "rowLabel"
                    Layout.fillWidth: true
                    text: row.label
                    // Addresses are shown as typed, never read as markup.
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Style.textSize
                    color: column.labelColour(Logic.rowColourRole(column.theme, model.orderState, model.supplierRcpt,
                                                                  model.pif, model.fitting))
                    font.underline: Logic.rowUnderlined(column.theme, model.confirmed, model.fitting)
                }
            }

            // The row beside its menu button shows the order's information.
            MouseArea {
                id: rowMouse
                objectName: "rowArea"
                anchors.fill: parent
                anchors.leftMargin: menuButton.x + menuButton.width
                hoverEnabled: true
                onClicked: {
                    list.currentIndex = index
                    column.infoRequested(column.rowOrder(model), rowMouse, mouse.x, mouse.y)
                }
            }
        }
    }
}
