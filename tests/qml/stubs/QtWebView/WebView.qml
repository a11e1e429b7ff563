import QtQuick 2.15

// Offscreen stand-in for Qt WebView's WebView. The real view needs a native
// window and WebEngine, which an offscreen test run has not got; this one
// takes the same calls, records what a page asked of it, and finishes every
// load on the next turn of the event loop.
//
// One difference a page must allow for: a QML property's change signal takes
// no argument, so here loadingChanged carries no load request. Pages read
// `loading` and `loadProgress` rather than the request.
Item {
    id: view

    enum LoadStatus {
        LoadStartedStatus,
        LoadStoppedStatus,
        LoadSucceededStatus,
        LoadFailedStatus
    }

    property url url
    property string httpUserAgent
    readonly property bool loading: d.loading
    readonly property int loadProgress: d.progress
    readonly property string title: d.title
    readonly property bool canGoBack: false
    readonly property bool canGoForward: false

    // What the page asked for, for tests to read.
    readonly property string loadedHtml: d.html
    readonly property string loadedBaseUrl: d.baseUrl
    readonly property var scripts: d.scripts
    readonly property int stopCount: d.stops
    readonly property int reloadCount: d.reloads

    function loadHtml(html, baseUrl) {
        d.html = html
        d.baseUrl = baseUrl === undefined ? "" : String(baseUrl)
        d.start()
    }

    // Nothing runs a script here; the call is recorded and the callback,
    // when given, is not called, as a page without the script would see.
    function runJavaScript(script, callback) {
        d.scripts = d.scripts.concat([script])
    }

    function stop() {
        d.stops += 1
        d.finish()
    }

    function reload() {
        d.reloads += 1
        d.start()
    }

    function goBack() {}
    function goForward() {}
    function deleteAllCookies() {}

    onUrlChanged: d.start()

    QtObject {
        id: d
        property bool loading: false
        property int progress: 0
        property string title
        property string html
        property string baseUrl
        property var scripts: []
        property int stops: 0
        property int reloads: 0

        function start() {
            progress = 0
            loading = true
            finishTimer.restart()
        }

        function finish() {
            finishTimer.stop()
            title = String(view.url)
            progress = 100
            loading = false
        }
    }

    Timer {
        id: finishTimer
        interval: 0
        onTriggered: d.finish()
    }
}
