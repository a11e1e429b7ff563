import QtQuick 2.15
import velanet.qmlcomponents 1.0
import "advertisement.js" as Rules
import "links.js" as Links

// The advertisement panel: an image that opens its advertiser's web page
// when clicked. Every showing of the page that holds it draws the next
// advertisement (the draw and the images are the engine's); the panel
// shows nothing while there is none.
//
// Pages place it where it belongs and set the image's fitting; `fat` picks
// the wide image instead of the narrow one.
Rectangle {
    id: panel
    objectName: "advertisement"

    property bool fat: false
    property alias fillMode: image.fillMode
    property alias horizontalAlignment: image.horizontalAlignment
    property alias verticalAlignment: image.verticalAlignment
    readonly property alias ad: ad
    readonly property bool empty: image.source.toString() === ""
    // Whether a showing has drawn yet.
    property bool drawn: false

    color: "transparent"
    Accessible.role: Accessible.Link
    Accessible.name: "Advertisement"

    VelaAdvertisement {
        id: ad
        onAdImageB64Changed: image.source = Rules.imageSource(ad.isEmpty(), ad.adImageB64)
    }

    // A page made but not shown has shown nothing, so creation alone draws
    // nothing; a panel made while its page is on screen (a page loaded as
    // it is entered) is being shown, once its page has set its form.
    onVisibleChanged: if (visible) show()
    Component.onCompleted: Qt.callLater(function () {
        if (panel.visible && !panel.drawn)
            panel.show()
    })

    function show() {
        drawn = true
        ad.reload(fat)
    }

    Image {
        id: image
        objectName: "advertisementImage"
        anchors.fill: parent
        asynchronous: true
        cache: false
        smooth: true
        clip: true
    }

    MouseArea {
        objectName: "advertisementArea"
        anchors.fill: parent
        enabled: Rules.opensLink(panel.empty, ad.adLink)
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (!ad.isEmpty())
                Links.openWebLink(ad.adLink)
        }
    }
}
