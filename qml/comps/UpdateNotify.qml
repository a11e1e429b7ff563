import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtWebView 1.1
import "qrc:/CustomStyles" 1.0
import "updatenotify.js" as Rules

// What is new in this version, or an announcement the account was sent
// (the setting "announce"), as a page from the web. Opened by the window,
// which unloads it when it closes; only its own button closes it.
Popup {
    id: popup
    objectName: "updateNotify"

    property bool isAnnouncement: false
    // The page could not be fetched; a short page of our own says so.
    property bool unavailable: false
    readonly property alias webView: view

    parent: Overlay.overlay
    width: Math.min(560, parent ? parent.width : 560)
    height: Math.min(600, parent ? parent.height : 600)
    x: parent ? Math.max(0, Math.round((parent.width - width) / 2)) : 0
    y: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 8

    Component.onCompleted: {
        reload()
        open()
    }
    onOpened: closeButton.forceActiveFocus()

    function reload() {
        unavailable = false
        isAnnouncement = Rules.isAnnouncement(localSettings.value("announce", false))
        var url = Rules.pageUrl(localSettings, isAnnouncement)
        if (String(view.url) === url && url !== "")
            view.reload()
        else
            view.url = url === "" ? "about:blank" : url
    }

    function dismiss() {
        // An announcement is shown once (one that could not be fetched is
        // shown again next time); the release notes stay available.
        if (isAnnouncement && !unavailable)
            localSettings.remove("announce")
        close()
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                id: closeButton
                objectName: "updateNotifyClose"
                text: Style.fa_close
                font.family: Style.iconFont
                font.pixelSize: 25
                Accessible.name: "Close"
                onClicked: popup.dismiss()
            }
            Label {
                objectName: "updateNotifyTitle"
                text: Rules.title(popup.isAnnouncement)
                font.bold: true
                font.pixelSize: Style.largeSize
                color: Style.darkGrey
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                Layout.fillWidth: true
                // Centred over the page, not over what the button leaves.
                Layout.rightMargin: closeButton.width
            }
        }
        WebView {
            id: view
            objectName: "updateNotifyView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The request is missing where the view is a stand-in without it.
            onLoadingChanged: function (loadRequest) {
                if (!loadRequest || loadRequest.status !== WebView.LoadFailedStatus || popup.unavailable)
                    return
                popup.unavailable = true
                view.loadHtml(Rules.unavailablePage(popup.isAnnouncement))
            }
        }
    }
}
