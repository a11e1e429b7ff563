import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebView 1.1
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "qrc:/qml/comps/links.js" as Links

// A document, log or help page in the window. A document given as `html`
// can be opened in the browser for printing: it is written to a print file
// of the order first, because the browser cannot print from this view.
Item {
    id: root
    objectName: "oWebView"

    property url initialUrl
    property alias webView: view
    property string orderID
    property int orderState
    // 0 the customer document, 1 the worksheet.
    property int orderOrWs: 0
    property string html
    property bool noPrint: false
    property bool touchScreen: Style.touchScreen
    property var order: typeof _myOrder !== "undefined" ? _myOrder : null

    function openForPrinting() {
        if (!order || html === "")
            return false
        var path = order.printHtml(orderID, orderOrWs, html)
        if (!path)
            return false
        return Qt.openUrlExternally(Links.fileUrl(path))
    }

    onHtmlChanged: if (html !== "") view.loadHtml(html, Style.documentBaseName)

    WebView {
        id: view
        objectName: "webViewPage"
        anchors.fill: parent
        url: root.initialUrl
    }

    OButton2 {
        id: printButton
        objectName: "printButton"
        visible: !root.touchScreen && !root.noPrint
        enabled: root.html !== ""
        text: Style.printText
        anchors.top: parent.top
        anchors.topMargin: Style.printButtonTop
        anchors.right: parent.right
        anchors.rightMargin: Style.pageMargin
        onClicked: root.openForPrinting()
    }
}
