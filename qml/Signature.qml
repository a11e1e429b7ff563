import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "review.js" as R

// The customer signs here, over the whole window: the account's terms, the
// agreement box and a white area to sign in with the mouse, a pen or a
// finger. "OK" turns what was drawn into the order's signature; Escape
// leaves without a change.
Popup {
    id: page
    objectName: "signaturePage"

    // Shown inside the signing area, above the signature.
    property string agreementText
    // The size of the stored signature image.
    property size imageSize: Qt.size(240, 80)
    // Set by "Clear", unset by drawing: "OK" then removes the signature.
    property bool cleared: false
    // Something was drawn since the page opened or was cleared.
    property bool drawn: false
    readonly property string termsText: settingText("terms_s")
    readonly property string agreeText: settingText("agreechk_s")
    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    property var errorSink: typeof errorPopup !== "undefined" ? errorPopup : null

    // "take", "remove" or "keep": what became of the signature.
    signal accepted(string action)

    function settingText(key) {
        var v = typeof localSettings !== "undefined" ? localSettings.value(key, "") : ""
        return v === undefined || v === null ? "" : String(v)
    }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: Style.pageMargin

    onOpened: (agreeRow.visible ? agreeBox : okButton).forceActiveFocus()

    background: Rectangle { color: Style.veryLightGrey }

    function setAgreed(agreed) {
        order.agreeChk = agreed
        order.changed = true
        agreeBox.checked = Qt.binding(function () { return page.order ? page.order.agreeChk : false })
    }

    function clear() {
        strokes = []
        canvas.requestPaint()
        drawn = false
        cleared = true
    }

    // Every stroke drawn, each a list of points in the signing area; a
    // press alone is a dot.
    property var strokes: []
    readonly property real penWidth: 4
    readonly property color penColour: "blue"
    // Between the terms, the agreement, the signing area and the buttons.
    readonly property int gap: 10

    // The strokes on white (the image must not be see-through), scaled
    // from the signing area.
    function paintStrokes(ctx, width, height, scale) {
        ctx.save()
        ctx.fillStyle = "white"
        ctx.fillRect(0, 0, width, height)
        ctx.scale(scale, scale)
        ctx.strokeStyle = penColour
        ctx.fillStyle = penColour
        ctx.lineWidth = penWidth
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        for (var i = 0; i < strokes.length; ++i) {
            var s = strokes[i]
            ctx.beginPath()
            if (s.length === 1) {
                ctx.arc(s[0].x, s[0].y, penWidth / 2, 0, 2 * Math.PI)
                ctx.fill()
                continue
            }
            ctx.moveTo(s[0].x, s[0].y)
            for (var j = 1; j < s.length; ++j)
                ctx.lineTo(s[j].x, s[j].y)
            ctx.stroke()
        }
        ctx.restore()
    }

    property bool acceptWhenAvailable: false

    // The drawing becomes the order's signature: drawn again at the size
    // of the stored image, saved where the order takes it from, and read
    // into the order, which removes the file.
    function accept() {
        var action = R.signatureAction(drawn, cleared)
        if (action !== "take") {
            page.accepted(action)
            return
        }
        // A canvas can be drawn on only once the window has taken it in.
        if (!imageCanvas.available) {
            acceptWhenAvailable = true
            return
        }
        var path = order.signatureImageFile()
        var ctx = imageCanvas.getContext("2d")
        if (ctx && canvas.width > 0) {
            paintStrokes(ctx, imageCanvas.width, imageCanvas.height, imageCanvas.width / canvas.width)
            if (imageCanvas.save(path)) {
                order.imageToSignature(path)
                page.accepted(action)
                return
            }
        }
        if (errorSink)
            errorSink.show("The signature could not be saved.\nPlease try again.")
    }

    contentItem: Item {
        Keys.onReturnPressed: page.accept()
        Keys.onEnterPressed: page.accept()

        ColumnLayout {
            anchors.centerIn: parent
            width: area.width
            spacing: page.gap

            OTextArea2 {
                objectName: "termsText"
                visible: page.termsText !== ""
                Layout.fillWidth: true
                // As tall as the terms, up to a third of the page; longer
                // terms scroll.
                Layout.preferredHeight: Math.min(textarea.implicitHeight, page.availableHeight / 3)
                readOnly: true
                // The terms are the terms cell of the account's own quote
                // template, markup and all: shown as the document shows them,
                // not as tags.
                textFormat: TextEdit.RichText
                text: page.termsText
                textarea.background: Rectangle { color: Style.fieldFill; border.color: Style.midGrey }
                // The text area takes its accessible name from here.
                textarea.placeholderText: "Terms"
                Accessible.name: "Terms"
            }

            RowLayout {
                id: agreeRow
                visible: page.agreeText !== ""
                Layout.fillWidth: true
                CheckBox {
                    id: agreeBox
                    objectName: "agreeBox"
                    checked: page.order ? page.order.agreeChk : false
                    Accessible.name: page.agreeText
                    onToggled: page.setAgreed(checked)
                }
                Label {
                    objectName: "agreeText"
                    Layout.fillWidth: true
                    text: page.agreeText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Style.textSize
                    MouseArea {
                        objectName: "agreeTextArea"
                        anchors.fill: parent
                        onClicked: page.setAgreed(!agreeBox.checked)
                    }
                }
            }

            Label {
                text: "Sign here..."
                font.pixelSize: Style.textSize
                color: Style.darkGrey
            }

            Rectangle {
                id: area
                objectName: "signingArea"
                implicitWidth: R.signingWidth(page.width)
                implicitHeight: R.signingHeight(page.width)
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
                color: Style.fieldFill
                border.color: Style.midGrey

                // The stored image is drawn here, hidden under the signing
                // canvas (a canvas that is never shown cannot be drawn on).
                // A canvas holds its picture in the display's pixels, so with
                // the display scaled it is made as much smaller: the image is
                // the stored size in pixels whatever the scale.
                Canvas {
                    id: imageCanvas
                    objectName: "signatureImageCanvas"
                    x: 1
                    y: 1
                    width: page.imageSize.width / Screen.devicePixelRatio
                    height: page.imageSize.height / Screen.devicePixelRatio
                    enabled: false
                    onAvailableChanged: {
                        if (available && page.acceptWhenAvailable) {
                            page.acceptWhenAvailable = false
                            page.accept()
                        }
                    }
                }

                Canvas {
                    id: canvas
                    objectName: "signatureCanvas"
                    anchors.fill: parent
                    anchors.margins: 1
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: page.paintStrokes(getContext("2d"), width, height, 1)
                }

                // The agreement the customer signs under; it is not part of the
                // stored image.
                Text {
                    objectName: "agreementText"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 6
                    text: page.agreementText
                    visible: text !== ""
                    wrapMode: Text.WordWrap
                    font.pixelSize: Style.textSize - 4
                    color: Style.darkishGrey
                }

                MouseArea {
                    id: pen
                    objectName: "signingMouseArea"
                    anchors.fill: parent
                    preventStealing: true
                    cursorShape: Qt.CrossCursor
                    onPressed: {
                        page.strokes.push([{ x: mouse.x, y: mouse.y }])
                        canvas.requestPaint()
                        page.drawn = true
                        page.cleared = false
                    }
                    onPositionChanged: {
                        if (!pressed || page.strokes.length === 0)
                            return
                        page.strokes[page.strokes.length - 1].push({ x: mouse.x, y: mouse.y })
                        canvas.requestPaint()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: page.gap
                Item { Layout.fillWidth: true }
                OButton2 {
                    id: clearButton
                    objectName: "clearButton"
                    text: "Clear"
                    Accessible.name: text
                    onClicked: page.clear()
                }
                OButton2 {
                    id: okButton
                    objectName: "okButton"
                    text: "OK"
                    Accessible.name: text
                    onClicked: page.accept()
                }
            }
        }
    }
}
