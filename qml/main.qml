import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qml"

ApplicationWindow {
    id: mainWindow
    objectName: "mainWindow"
    title: "Vela Mobile"
    width: 1024
    height: 700
    visible: true

    readonly property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    property string page: "Home"

    function showPage(name) {
        page = name
    }

    StackLayoutPages {
        id: pages
        anchors.fill: parent
        current: mainWindow.page
    }

    // A ".vela" order file dropped anywhere on the window is imported.
    DropArea {
        objectName: "orderDropArea"
        anchors.fill: parent
        onEntered: drag.accepted = drag.hasUrls && String(drag.urls[0]).endsWith(".vela")
        onDropped: {
            if (!(drop.hasUrls && String(drop.urls[0]).endsWith(".vela")))
                return
            drop.accept()
            mainWindow.showPage("Home")
            if (mainWindow.order)
                mainWindow.order.incomingOrderFile(String(drop.urls[0]))
        }
    }

    ImportOrderDialog {
        id: importDialog
        order: mainWindow.order
        onOpenCustomerPage: mainWindow.showPage("Customer")
    }

    Connections {
        target: mainWindow.order
        ignoreUnknownSignals: true
        function onCloseOrder() { mainWindow.showPage("Home") }
        function onOpenOrder(orderID) { mainWindow.showPage("Customer") }
        function onOpenOrderExist(orderID, path, ostate, msg) {
            mainWindow.showPage("Home")
            importDialog.ask(orderID, path, ostate, msg)
        }
    }

    Component.onCompleted: {
        // An order file given on the command line is imported once the
        // window is up; the page changes when the order has opened.
        var imp = typeof staticSettings !== "undefined" ? staticSettings.value("imp") : ""
        if (imp !== "" && mainWindow.order) {
            mainWindow.showPage("Home")
            mainWindow.order.incomingOrderFile(imp)
        }
    }

    // The first frame tells a waiting test or benchmark that the window is up.
    property bool firstFrameSeen: false
    onFrameSwapped: {
        if (!firstFrameSeen) {
            firstFrameSeen = true
            console.info("main window first frame")
        }
    }
}
