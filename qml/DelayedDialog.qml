import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/CustomStyles" 1.0

// A question whose OK button unlocks only after a countdown, for steps the
// user must not confirm by reflex. While it runs, the disabled button shows
// the seconds left.
Dialog {
    id: dlg
    objectName: "delayedDialog"

    property string okText: Style.okText
    property string questionText
    // Seconds left before OK unlocks.
    property int remaining: 0

    readonly property bool debugging: typeof dEBUGGING !== "undefined" && dEBUGGING

    function start(delay) {
        // A debugging build waits at most one second.
        var d = debugging ? Math.min(delay, 1) : delay
        remaining = Math.max(0, d)
        if (remaining > 0)
            countdown.restart()
        else
            countdown.stop()
        open()
    }

    // The window's page below its toolbar, when there is one.
    readonly property Item windowPage: ApplicationWindow.window && ApplicationWindow.window.mainPage
                                       ? ApplicationWindow.window.mainPage : null

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    // Its bottom at the middle of the page (of what it covers without one).
    y: (windowPage ? windowPage.mapToItem(parent, 0, windowPage.height / 2).y : parent.height / 2) - height
    width: Style.delayedDialogWidth
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape

    onClosed: countdown.stop()
    // Enter answers the question also when a button took the focus at an
    // earlier showing.
    onOpened: question.forceActiveFocus()

    Timer {
        id: countdown
        interval: Style.secondMs
        repeat: true
        onTriggered: {
            dlg.remaining -= 1
            if (dlg.remaining <= 0)
                stop()
        }
    }

    contentItem: Label {
        id: question
        objectName: "delayedQuestion"
        text: dlg.questionText
        wrapMode: Text.WordWrap
        focus: true
        Keys.onReturnPressed: if (okButton.enabled) dlg.accept()
        Keys.onEnterPressed: if (okButton.enabled) dlg.accept()
    }

    // Aligned, the box keeps each button at its own width: stretched, it
    // placed the buttons before OK had taken the width of its text and the
    // two overlapped, so a click on OK could land on Cancel.
    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            id: okButton
            objectName: "delayedOk"
            Accessible.name: dlg.okText
            text: dlg.remaining > 0 ? String(dlg.remaining) : dlg.okText
            enabled: dlg.remaining <= 0
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        Button {
            objectName: "delayedCancel"
            Accessible.name: text
            text: Style.cancelText
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
