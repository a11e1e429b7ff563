import QtQuick 2.15

// Loads one page of the window by its file name in this folder. A page
// whose file is not part of this build shows a PendingPage that says what
// will be there, so every state can be entered; dropping the page's file
// into qml/ is all it takes to replace it.
Loader {
    id: loader
    // File name of the page, e.g. "Review.qml".
    property string page
    property string pendingHeading
    property string pendingDescription
    // Popups and panels that are not built yet show nothing instead.
    property bool showPending: true
    // True when the page's own file is loaded.
    readonly property bool pageAvailable: pageComponent !== null && pageComponent !== pendingComponent
                                          && pageComponent !== emptyComponent

    property Component pageComponent: null

    active: false
    sourceComponent: active ? pageComponent : null

    // The page's file is compiled when the page is first wanted, not when
    // the window starts.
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
        if (c.status === Component.Ready) {
            pageComponent = c
            return
        }
        // A missing file is expected until that page is built; any other
        // error is a fault of the page.
        if (c.errorString().indexOf("No such file") < 0)
            console.warn(c.errorString())
        pageComponent = showPending ? pendingComponent : emptyComponent
    }

    Component {
        id: emptyComponent
        QtObject {}
    }

    Component {
        id: pendingComponent
        PendingPage {
            heading: loader.pendingHeading
            description: loader.pendingDescription
        }
    }
}
