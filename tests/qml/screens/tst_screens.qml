import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Pictures of the real window, for a person to look at: Home, the settings
// page and a log file in the web page state. They are kept in the build
// folder (screenshots/).
WindowCase {
    name: "Screens"

    function initTestCase() {
        accountWindow()
    }

    // The window of a device with an account and downloaded data.
    function accountWindow() {
        freshSettings(true)
        localSettings.setValue("busem_s", "orders@example.com")
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI"])
        localSettings.setValue("VelaCfg", new Date(Date.UTC(2026, 2, 1, 8, 30)))
        localSettings.setValue("V3VelaData", new Date(Date.UTC(2026, 2, 1, 8, 31)))
        localSettings.setValue("Acme EDI_adj", new Date(Date.UTC(2026, 1, 20, 14, 0)))
        localSettings.setValue("cuo_b", true)
        cloudRecorder.answer("restoreOrdersCheck", "Last backup: 01-03-2026 08:45")
        createWindow()
        win.width = 1024
        win.height = 700
    }

    function cleanupTestCase() {
        destroyWindow()
    }

    function picture(name) {
        waitForRendering(win.contentItem, 5000)
        wait(300)
        var path = testTools.grab(win, name)
        verify(path !== "", "picture " + name)
        console.info("screenshot", path)
    }

    // A first start: no account yet and no version launched before, so
    // the settings page with the release notes over it; without a network
    // the notes cannot be fetched.
    function test_0_firstStartWithoutNetwork() {
        destroyWindow()
        freshSettings(false)
        localSettings.remove("lastlaunchversion")
        // A name that never resolves: the fetch fails as it does offline.
        localSettings.setValue("installerWebUrl_s", "https://vela-installer.invalid/")
        createWindow()
        win.width = 1024
        win.height = 600
        compare(state(), "SettingsState")
        cloudRecorder.announceVersion([false])
        var loader = find("updateNotifyLoader")
        tryVerify(function () { return loader.item && loader.item.opened }, 5000, "release notes shown")
        var view = find("updateNotifyView")
        // Our own page says what happened, not the web engine's.
        tryCompare(loader.item, "unavailable", true, 20000)
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "load finished")
        picture("first-start-offline")
        click("updateNotifyClose")
        tryCompare(loader, "active", false)

        // An announcement that could not be fetched is shown again next time.
        localSettings.setValue("announce", true)
        win.openReleaseNotes()
        tryVerify(function () { return loader.item && loader.item.opened }, 5000, "announcement shown")
        compare(findIn(loader.item, "updateNotifyTitle").text, "Vela Mobile Announcement")
        tryCompare(loader.item, "unavailable", true, 20000)
        mouseClick(findIn(loader.item, "updateNotifyClose"))
        tryCompare(loader, "active", false)
        verify(localSettings.contains("announce"), "kept for next time")
        localSettings.remove("announce")
        localSettings.remove("installerWebUrl_s")
        destroyWindow()
        accountWindow()
    }

    function test_1_home() {
        compare(state(), "Home")
        picture("home")
    }

    function test_1_homeNarrowWithNewData() {
        win.width = 560
        tryCompare(find("homeButtons"), "columns", 1)
        cloudRecorder.announceNewData(3)
        tryCompare(find("newDataDialog"), "opened", true)
        picture("home-narrow-newdata")
        mouseClick(find("newDataNo"))
        tryCompare(find("newDataDialog"), "visible", false)
        win.width = 1024
    }

    function test_1_updateOffer() {
        cloudRecorder.announceVersion([true, false, "A new version (4.2.0) is available.\nYou are currently using version (4.1.4).\nYou have 5 days left with this version.\nPlease update now."])
        tryCompare(find("updatePopup"), "opened", true)
        picture("update-offer")
        mouseClick(find("laterButton"))
        tryCompare(find("updatePopup"), "visible", false)
    }

    function test_2_settings() {
        click("settingsButton")
        compare(state(), "SettingsState")
        tryCompare(find("restoreResult"), "text", "Last backup: 01-03-2026 08:45")
        picture("settings")
        // The lower half of the page, with the own numbering open.
        localSettings.setValue("vredit_b", true)
        click("ownNumbersLink")
        typeInto("prefixField", "AB20")
        typeInto("nextNumberField", "10000")
        find("settingsScrollBar").position = 0.5
        picture("settings-lower")
        click("restoreLink")
        tryCompare(find("restoreConfirm"), "opened", true)
        picture("settings-restore-question")
        find("restoreConfirm").reject()
        tryCompare(find("restoreConfirm"), "visible", false)
        click("settingsButton")
    }

    function test_3_webPageWithLog() {
        var log = testTools.dataFolder() + "/logs/diag0.txt"
        var lines = ["logs init"]
        for (var i = 0; i < 40; ++i)
            lines.push("2026-03-02 09:00:" + (10 + i) + " Info: checkForDataUpdates result 0 line " + i)
        verify(testTools.writeFile(log, lines.join("\n") + "\n"))
        win.weburl = "file://" + log
        win.mainPage.state = "WebPage"
        var view = find("webViewPage")
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 20000, "log loaded")
        picture("webpage-log")
    }
}
