import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0
import "links.js" as Links

// A scrolling text area with a context menu for the mouse. Texts typed by
// users (notes, addresses) are shown as plain text, also when read-only, so
// that markup in them is shown rather than run; a page that shows a text of
// its own as rich text says so through textFormat. Links in such a text open
// in the browser only when they are web addresses.
Flickable {
    id: root
    objectName: "oTextArea2"

    property alias textarea: area
    property alias text: area.text
    property alias textColor: area.color
    property alias font: area.font
    property alias readOnly: area.readOnly
    readonly property alias length: area.length
    property alias textFormat: area.textFormat
    property alias textInputMethodHints: area.inputMethodHints
    property Item nextTab: null
    property bool touchScreen: Style.touchScreen
    readonly property alias menu: contextMenu

    signal editingFinished()

    // Opens the menu at a point of the text area, keeping the selection and
    // cursor that were there before the click.
    function openMenu(x, y) {
        var start = area.selectionStart
        var end = area.selectionEnd
        var cursor = area.cursorPosition
        contextMenu.popup(area, x, y)
        if (start !== end)
            area.select(cursor === start ? end : start, cursor)
        else
            area.cursorPosition = cursor
    }

    flickableDirection: Flickable.VerticalFlick
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    Accessible.name: area.Accessible.name

    TextArea.flickable: TextArea {
        id: area
        objectName: "oTextArea2Text"
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: !root.touchScreen
        persistentSelection: true
        color: Style.textBlack
        Accessible.name: placeholderText
        KeyNavigation.priority: KeyNavigation.BeforeItem
        KeyNavigation.tab: root.nextTab
        onEditingFinished: root.editingFinished()
        onLinkActivated: Links.openWebLink(link)
        onPressAndHold: {
            if (!root.touchScreen && event.source === Qt.MouseEventNotSynthesized)
                root.openMenu(event.x, event.y)
        }

        MouseArea {
            anchors.fill: parent
            enabled: !root.touchScreen
            acceptedButtons: Qt.RightButton
            cursorShape: Qt.IBeamCursor
            onClicked: root.openMenu(mouse.x, mouse.y)
        }
    }

    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AsNeeded
        active: hovered || pressed || area.activeFocus
    }

    Menu {
        id: contextMenu
        objectName: "textAreaMenu"

        MenuItem {
            objectName: "menuCut"
            text: Style.cutText
            Accessible.name: text
            visible: !area.readOnly
            height: visible ? implicitHeight : 0
            enabled: area.selectedText !== ""
            onTriggered: area.cut()
        }
        MenuItem {
            objectName: "menuCopy"
            text: Style.copyText
            Accessible.name: text
            enabled: area.selectedText !== ""
            onTriggered: area.copy()
        }
        MenuItem {
            objectName: "menuPaste"
            text: Style.pasteText
            Accessible.name: text
            visible: !area.readOnly
            height: visible ? implicitHeight : 0
            onTriggered: area.paste()
        }
        MenuItem {
            objectName: "menuSelectAll"
            text: Style.selectAllText
            Accessible.name: text
            onTriggered: area.selectAll()
        }
    }
}
