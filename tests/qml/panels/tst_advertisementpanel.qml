import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The advertisement panel on the Home page, over the fixture in
// tests/data/ads (Summer sale weight 2, Shutters weight 1) with the draw's
// random source fixed, and the panel in its wide form on its own.
WindowCase {
    name: "AdvertisementPanel"

    readonly property string summer: "https://ads.example.org/summer"
    readonly property string shutters: "https://ads.example.org/shutters"
    // A 32-bit random value that draws the first showing left, and one
    // that draws the last.
    readonly property real lowest: 0
    readonly property real highest: 4294967295

    function init() {
        freshSettings(true)
        localSettings.remove("disable_ads")
        urlRecorder.clear()
        panelTools.setRandom([lowest])
    }

    function cleanup() {
        destroyWindow()
        panelTools.removeAds()
    }

    function panel() {
        var loader = find("advertisementLoader")
        verify(loader.item, "panel loaded")
        compare(loader.item.objectName, "advertisement")
        return loader.item
    }

    function shownImage() {
        var image = findIn(panel(), "advertisementImage")
        tryVerify(function () { return image.status !== Image.Loading }, 5000, "image loaded")
        return image
    }

    function backHome() {
        click("settingsButton")
        compare(state(), "SettingsState")
        click("settingsButton")
        compare(state(), "Home")
    }

    function test_homeShowsTheNarrowFormBesideTheHelpBox() {
        verify(panelTools.installAds())
        createWindow()
        var p = panel()
        var image = shownImage()
        compare(image.status, Image.Ready)
        verify(String(image.source).indexOf("data:image/png;base64,") === 0)
        compare(image.sourceSize.width, 640, "the narrow image")
        compare(p.ad.adLink, summer)
        compare(image.fillMode, Image.PreserveAspectFit)
        compare(image.horizontalAlignment, Image.AlignLeft)
        var help = find("helpBox")
        var loader = find("advertisementLoader")
        compare(loader.x, help.x + help.width + 20)
        compare(loader.x + loader.width, find("homePage").width - 20)
        compare(loader.y, help.y)
        compare(loader.height, help.height)
        compare(p.width, loader.width)
        compare(p.height, loader.height)
    }

    function test_clickOpensTheAdvertisersPage() {
        verify(panelTools.installAds())
        createWindow()
        shownImage()
        mouseClick(panel())
        compare(urlRecorder.urls, [summer])
    }

    // Every return to Home is a showing: over one cycle each advertisement
    // is shown as often as its weight says, then a new cycle begins.
    function test_everyShowingDrawsTheNext() {
        verify(panelTools.installAds())
        panelTools.setRandom([lowest, highest, lowest, highest])
        createWindow()
        var links = [panel().ad.adLink]
        compare(panelTools.adWeights(), ["1", "2"])
        backHome()
        links.push(panel().ad.adLink)
        compare(panelTools.adWeights(), ["1", "1"])
        backHome()
        links.push(panel().ad.adLink)
        compare(panelTools.adWeights(), ["0", "0"])
        compare(links, [summer, shutters, summer])
        backHome()
        compare(panelTools.adWeights(), ["2", "2"], "a new cycle, its last showing drawn")
        compare(panel().ad.adLink, shutters)
        compare(shownImage().sourceSize.width, 640)
        mouseClick(panel())
        compare(urlRecorder.urls, [shutters])
    }

    function test_onlyWebLinksOpen_data() {
        return [
            { tag: "local file", link: "file:///etc/passwd" },
            { tag: "script", link: "javascript:alert(1)" },
            { tag: "mail", link: "mailto:sales@example.org" },
            { tag: "ftp", link: "ftp://ads.example.org/x" },
            { tag: "no scheme", link: "ads.example.org/summer" }
        ]
    }
    function test_onlyWebLinksOpen(d) {
        verify(panelTools.installAds(["1", "Odd", d.link, "summer_narrow.png", "summer_wide.png"]))
        createWindow()
        compare(shownImage().status, Image.Ready, "the advertisement is still shown")
        mouseClick(panel())
        compare(urlRecorder.urls, [])
    }

    function test_nothingToShow_data() {
        return [
            { tag: "no advertisements", ads: null, disabled: false },
            { tag: "switched off", ads: [], disabled: true },
            { tag: "image name with a folder", ads: ["1", "Odd", summer, "../img/summer_narrow.png", "x.png"],
              disabled: false },
            { tag: "missing image", ads: ["1", "Odd", summer, "gone.png", "gone.png"], disabled: false },
            { tag: "weight 0", ads: ["0", "Odd", summer, "summer_narrow.png", "summer_wide.png"], disabled: false }
        ]
    }
    function test_nothingToShow(d) {
        if (d.ads !== null)
            verify(panelTools.installAds(d.ads))
        if (d.disabled)
            localSettings.setValue("disable_ads", true)
        createWindow()
        wait(50)
        compare(String(findIn(panel(), "advertisementImage").source), "")
        mouseClick(panel())
        compare(urlRecorder.urls, [])
    }

    function test_switchedOffWhileShownClearsOnTheNextShowing() {
        verify(panelTools.installAds())
        createWindow()
        compare(shownImage().status, Image.Ready)
        localSettings.setValue("disable_ads", true)
        backHome()
        compare(String(findIn(panel(), "advertisementImage").source), "")
        mouseClick(panel())
        compare(urlRecorder.urls, [])
    }

    // The customer page shows the panel in its narrow form; every showing of
    // the page draws one more advertisement of the shared cycle.
    function test_customerPageShowsTheNarrowForm() {
        verify(panelTools.installAds())
        createWindow()
        shownImage()
        compare(panelTools.adWeights(), ["1", "2"])
        click("newOrderButton")
        compare(state(), "Customer")
        var p = find("customerAdvertisement")
        verify(p.visible)
        compare(p.fat, false)
        var image = findIn(p, "advertisementImage")
        tryCompare(image, "status", Image.Ready)
        compare(image.sourceSize.width, 640, "the narrow image")
        compare(image.fillMode, Image.PreserveAspectFit)
        compare(image.horizontalAlignment, Image.AlignLeft)
        verify(p.width > 0 && p.height > 0, "the panel has room")
        compare(panelTools.adWeights(), ["0", "1"], "the page's showing counts")
        compare(p.ad.adLink, summer)
        mouseClick(p)
        compare(urlRecorder.urls, [summer])

        var weights = panelTools.adWeights().join()
        win.mainPage.state = "Capture"
        win.mainPage.state = "Customer"
        tryVerify(function () { return panelTools.adWeights().join() !== weights }, 2000, "shown again, drawn again")
        tryCompare(image, "status", Image.Ready)
        compare(image.sourceSize.width, 640)
    }

    function test_wideForm() {
        verify(panelTools.installAds())
        createWindow()
        shownImage()
        var c = Qt.createComponent("qrc:/qml/comps/Advertisement.qml")
        compare(c.status, Component.Ready, c.errorString())
        var wide = c.createObject(win.contentItem, { fat: true, visible: false, width: 600, height: 60 })
        verify(wide)
        wait(20)
        compare(String(findIn(wide, "advertisementImage").source), "", "nothing drawn before it is shown")
        var weights = panelTools.adWeights()
        wide.visible = true
        var image = findIn(wide, "advertisementImage")
        tryCompare(image, "status", Image.Ready)
        compare(image.sourceSize.width, 1280, "the wide image")
        verify(panelTools.adWeights().join() !== weights.join(), "its showing counts in the shared cycle")
        wide.destroy()
    }

    // A page loaded as its state is entered makes the panel while it is on
    // screen: that is a showing, drawn once its page has set the form.
    function test_madeWhileShown() {
        verify(panelTools.installAds())
        createWindow()
        shownImage()
        compare(panelTools.adWeights(), ["1", "2"])
        var c = Qt.createComponent("qrc:/qml/comps/Advertisement.qml")
        var panelNow = c.createObject(win.contentItem, { width: 600, height: 60 })
        panelNow.fat = true
        var image = findIn(panelNow, "advertisementImage")
        tryCompare(image, "status", Image.Ready)
        compare(image.sourceSize.width, 1280, "the form its page set")
        wait(50)
        compare(panelTools.adWeights(), ["0", "1"], "one showing")
        panelNow.destroy()
    }
}
