import QtQuick 2.15

// Loads one page of the window by its file name in this folder, when the
// page is first wanted rather than when the window starts.
Loader {
    id: loader
    // File name of the page, e.g. "Review.qml".
    property string page
    // True when the page's file is loaded; a page that failed to compile
    // leaves its place empty, with the error in the log.
    readonly property bool pageAvailable: pageComponent !== null

    property Component pageComponent: null

    active: false
    sourceComponent: active ? pageComponent : null

    onActiveChanged: if (completed) resolve()
    Component.onCompleted: {
        completed = true
        resolve()
    }
    property bool completed: false

    function resolve() {
        if (!active || pageComponent || page === "")
            return
        var c = Qt.createComponent(Qt.resolvedUrl(page))
        if (c.status === Component.Ready)
            pageComponent = c
        else
            console.warn(c.errorString())
    }
}
