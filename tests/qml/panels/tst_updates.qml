import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The release notes and announcements popup, and what the window and the
// settings page do when the installer could not be fetched or started.
WindowCase {
    name: "Updates"

    function init() {
        freshSettings(true)
        localSettings.remove("announce")
        localSettings.remove("installerWebUrl_s")
        cloudRecorder.clearCalls()
        createWindow()
    }

    function cleanup() {
        destroyWindow()
    }

    function openNotes() {
        click("releaseNotesLink")
        var loader = find("updateNotifyLoader")
        verify(loader.active)
        var popup = loader.item
        verify(popup)
        compare(popup.objectName, "updateNotify")
        tryCompare(popup, "opened", true)
        return popup
    }

    function test_releaseNotesFromHome() {
        var popup = openNotes()
        compare(find("updateNotifyTitle").text, "Vela Mobile Release Notes")
        compare(String(find("updateNotifyView").url), "https://vela-installer.s3.amazonaws.com/velamobile/releasenotes.html")
        compare(popup.width, 560)
        compare(popup.height, Math.min(600, popup.parent.height))
        compare(popup.y, 0)
        compare(popup.x, Math.round((popup.parent.width - 560) / 2))
        verify(popup.modal)
        keyClick(Qt.Key_Escape)
        wait(50)
        verify(popup.opened, "only its own button closes it")
        click("updateNotifyClose")
        tryVerify(function () { return !find("updateNotifyLoader").active }, 2000, "unloaded")
    }

    function test_smallWindow() {
        win.width = 420
        win.height = 400
        tryCompare(win.contentItem, "width", 420)
        tryCompare(win, "height", 400)
        var popup = openNotes()
        tryCompare(popup.parent, "width", 420)
        compare(popup.width, popup.parent.width)
        compare(popup.height, popup.parent.height)
        compare(popup.x, 0)
    }

    function test_announcementShownOnce_data() {
        return [
            { tag: "boolean", value: true },
            { tag: "text", value: "true" }
        ]
    }
    function test_announcementShownOnce(d) {
        localSettings.setValue("announce", d.value)
        var popup = openNotes()
        compare(findIn(popup, "updateNotifyTitle").text, "Vela Mobile Announcement")
        compare(String(findIn(popup, "updateNotifyView").url), "https://vela-installer.s3.amazonaws.com/velamobile/announcement.html")
        mouseClick(findIn(popup, "updateNotifyClose"))
        tryVerify(function () { return !find("updateNotifyLoader").active })
        verify(!localSettings.contains("announce"), "removed once read")
        // The next one is a new popup; the old one may still wait to be freed.
        popup = openNotes()
        compare(findIn(popup, "updateNotifyTitle").text, "Vela Mobile Release Notes")
    }

    function test_reloadWhileOpen() {
        var popup = openNotes()
        var view = find("updateNotifyView")
        localSettings.setValue("announce", true)
        win.openReleaseNotes()
        compare(find("updateNotifyLoader").item, popup, "the same popup")
        compare(find("updateNotifyTitle").text, "Vela Mobile Announcement")
        compare(String(view.url), "https://vela-installer.s3.amazonaws.com/velamobile/announcement.html")
        var reloads = view.reloadCount
        win.openReleaseNotes()
        compare(view.reloadCount, reloads + 1, "the same page loaded again")
    }

    function test_pagesAddress_data() {
        return [
            { tag: "own store", setting: "https://updates.example.org/vela",
              url: "https://updates.example.org/vela/velamobile/releasenotes.html" },
            { tag: "with its slash", setting: "http://127.0.0.1:8080/",
              url: "http://127.0.0.1:8080/velamobile/releasenotes.html" },
            { tag: "a local file is no page", setting: "file:///etc", url: "about:blank" },
            { tag: "another scheme", setting: "javascript:alert(1)", url: "about:blank" }
        ]
    }
    function test_pagesAddress(d) {
        localSettings.setValue("installerWebUrl_s", d.setting)
        openNotes()
        compare(String(find("updateNotifyView").url), d.url)
    }

    function test_failedInstallOffersTheUpdateAgain_data() {
        return [
            { tag: "later", forced: false, second: "Later" },
            { tag: "forced", forced: true, second: "Okay" }
        ]
    }
    function test_failedInstallOffersTheUpdateAgain(d) {
        cloudRecorder.announceVersion([true, d.forced, "A new version (4.2.0) is available."])
        var popup = find("updatePopup")
        tryCompare(popup, "opened", true)
        mouseClick(find("updateButton"))
        compare(cloudRecorder.count("installLatestVersion"), 1)
        verify(popup.opened)
        compare(find("updateMessage").text, "A new version (4.2.0) is available.")
        verify(find("updateButton").visible, "Update can be asked for again")
        var second = find("laterButton")
        verify(second.visible)
        compare(second.text, d.second)
        if (!d.forced) {
            mouseClick(second)
            tryCompare(popup, "visible", false)
            verify(find("newOrderButton").enabled)
        }
    }

    function test_failedQuickReinstallLeavesThePageUsable() {
        click("settingsButton")
        compare(state(), "SettingsState")
        click("quickFixesLink")
        tryCompare(find("quickFixPopup"), "opened", true)
        click("quickReinstallButton")
        tryVerify(function () { return cloudRecorder.count("installLatestVersion") === 1 })
        tryCompare(find("downloadingDialog"), "visible", false)
        click("settingsButton")
        compare(state(), "Home", "the window answers again")
    }
}
