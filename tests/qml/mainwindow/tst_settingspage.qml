import QtQuick 2.15
import QtTest 1.15
import "../windowcase"
import "qrc:/CustomStyles" 1.0

// The settings page inside the window: what its fields write, the sign-in
// sequence as the page drives it, backup, restore, logs and quick fixes.
WindowCase {
    name: "SettingsPage"

    property var page: null

    function init() {
        freshSettings(true)
        cloudRecorder.clearCalls()
        cloudRecorder.answer("restoreOrdersCheck", "Last backup: 01-03-2026 08:45")
        cloudRecorder.answer("restoreOrders", "")
        cloudRecorder.answer("backupOrders", "")
        cloudRecorder.answer("asyncRegisterUser", "Successfully signed in as Anna Smith")
        cloudRecorder.answer("asyncCheckForData", "No new data available.")
        cloudRecorder.answer("sendLogs", true)
        urlRecorder.clear()
    }

    function cleanup() {
        destroyWindow()
        page = null
    }

    function openSettings() {
        if (!win)
            createWindow()
        if (state() !== "SettingsState")
            click("settingsButton")
        page = find("settingsLoader").item
        verify(page)
        compare(page.objectName, "settingsPage")
        return page
    }

    function leaveSettings() {
        click("settingsButton")
        compare(state(), "Home")
        page = null
    }

    function test_openingAsksForTheLastBackup() {
        openSettings()
        tryCompare(find("restoreResult"), "text", "Last backup: 01-03-2026 08:45")
        compare(cloudRecorder.count("restoreOrders true"), 1)
    }

    function test_openingWithoutAccountAsksNothing() {
        freshSettings(false)
        createWindow()
        compare(state(), "SettingsState")
        page = find("settingsLoader").item
        wait(100)
        compare(cloudRecorder.count("restoreOrders"), 0)
        compare(find("instruction").text, Style.settingInstruct)
        compare(find("resultText").text, Style.settingResult)
        compare(find("userIdLabel").text, Style.settingLbl1)
        compare(find("signInButton").text, "Register...")
        verify(!find("signInButton").enabled, "no e-mail, no user ID")
        verify(!find("registrationLine").visible)
    }

    function test_openingAndLeavingWritesNothing() {
        localSettings.setValue("vredit_b", true)
        localSettings.setValue("vr_d", 17.5)
        localSettings.setValue("ordnum", "007")
        localSettings.setValue("ordpre", "AB")
        localSettings.setValue("scale", 45)
        openSettings()
        compare(find("vatSpin").displayText, "17.5")
        compare(find("scaleSpin").value, 45)
        compare(find("nextNumberField").text, "7")
        leaveSettings()
        compare(Number(localSettings.value("vr_d")), 17.5)
        compare(localSettings.value("ordnum"), "007", "the stored number is not rewritten")
        compare(localSettings.value("ordpre"), "AB")
        verify(!localSettings.contains("orderpost"))
        verify(!localSettings.contains("revDet_b"), "the default is not stored")
        compare(Number(localSettings.value("scale")), 45)
    }

    function test_vatBoxTakesDecimals() {
        localSettings.setValue("vredit_b", true)
        localSettings.setValue("vr_d", 20)
        openSettings()
        var spin = find("vatSpin")
        compare(spin.displayText, "20")
        reveal(spin)
        mouseClick(spin.contentItem)
        spin.contentItem.selectAll()
        typeText("12.5")
        keyClick(Qt.Key_Return)
        compare(Number(localSettings.value("vr_d")), 12.5)
        spin.increase()
        spin.valueModified()
        compare(Number(localSettings.value("vr_d")), 13.5)
    }

    function test_vatBoxHiddenUnlessAllowed() {
        openSettings()
        verify(!find("vatRow").visible)
    }

    function test_ownNumberingInputRules_data() {
        return [
            { tag: "prefix drops blanks and symbols", field: "prefixField", typed: "A B&c_-1", shown: "ABc_-1" },
            { tag: "prefix at most 8", field: "prefixField", typed: "ABCDEFGHIJ", shown: "ABCDEFGH" },
            { tag: "number drops letters", field: "nextNumberField", typed: "12ab3", shown: "123" },
            { tag: "number drops leading zeros", field: "nextNumberField", typed: "007", shown: "7" },
            { tag: "number at most 12 digits", field: "nextNumberField", typed: "98765432109876", shown: "987654321098" },
            { tag: "suffix like the prefix", field: "suffixField", typed: "-x/y z", shown: "-xyz" }
        ]
    }
    function test_ownNumberingInputRules(d) {
        openSettings()
        click("ownNumbersLink")
        verify(find("numberingFrame").visible)
        var f = typeInto(d.field, d.typed)
        compare(f.text, d.shown)
    }

    function test_ownNumberingStoredWhenHidden() {
        openSettings()
        click("ownNumbersLink")
        typeInto("prefixField", "AB20 ")
        typeInto("nextNumberField", "10000")
        typeInto("suffixField", "-xyz")
        click("ownNumbersLink")
        verify(!find("numberingFrame").visible)
        compare(localSettings.value("ordpre"), "AB20")
        compare(localSettings.value("ordnum"), "10000")
        compare(localSettings.value("orderpost"), "-xyz")
        compare(find("nextNumberLine").text, " Next num: AB2010000-xyz")
        verify(find("nextNumberLine").visible)
    }

    function test_emptiedNumberIsRemovedOnLeaving() {
        localSettings.setValue("ordnum", "500")
        localSettings.setValue("ordpre", "AB")
        openSettings()
        click("ownNumbersLink")
        var f = typeInto("nextNumberField", "")
        keyClick(Qt.Key_Backspace)
        compare(f.text, "")
        leaveSettings()
        verify(!localSettings.contains("ordnum"), "emptied by the user")
        compare(localSettings.value("ordpre"), "AB", "untouched")
    }

    function test_emailChangeForcesFullDownloads() {
        localSettings.setValue("VelaCfg", new Date(Date.UTC(2026, 2, 1)))
        localSettings.setValue("V3VelaData", new Date(Date.UTC(2026, 2, 1)))
        openSettings()
        // Finishing the edit without a change empties nothing.
        var email = find("emailField")
        mouseClick(email)
        keyClick(Qt.Key_Tab)
        tryVerify(function () { return !email.activeFocus })
        verify(localSettings.value("VelaCfg") !== "")
        typeInto("emailField", "Other@Example.com")
        keyClick(Qt.Key_Tab)
        compare(localSettings.value("regem_s"), "other@example.com")
        compare(email.text, "other@example.com")
        compare(localSettings.value("VelaCfg"), "")
        compare(localSettings.value("V3VelaData"), "")
    }

    // The e-mail fields ask an on-screen keyboard for e-mail characters,
    // nothing remembered, and a Done key.
    function test_emailFieldHints_data() {
        return [ { tag: "account", field: "emailField" }, { tag: "reply-to", field: "replyToField" } ]
    }
    function test_emailFieldHints(d) {
        openSettings()
        var f = find(d.field)
        compare(f.inputMethodHints, Qt.ImhEmailCharactersOnly | Qt.ImhSensitiveData)
        compare(f.EnterKey.type, Qt.EnterKeyDone)
    }

    function test_userIdIsLowerCase() {
        openSettings()
        var f = typeInto("userIdField", "AnNa ")
        compare(f.text, "anna")
    }

    function test_signInThenData() {
        openSettings()
        tryVerify(function () { return cloudRecorder.count("restoreOrders") === 1 })
        cloudRecorder.clearCalls()
        typeInto("userIdField", "Bob")
        var busy = []
        page.commsRunning.connect(function (r) { busy.push(r) })
        click("signInButton")
        compare(localSettings.value("userID_s"), "bob")
        compare(cloudRecorder.calls, ["asyncRegisterUser true", "asyncCheckForData", "restoreOrders true"])
        compare(page.progressState, 0)
        compare(find("resultText").text, "No new data available.")
        compare(busy[busy.length - 1], false, "the toolbar is back")
        verify(find("homeButton").enabled)
    }

    function test_failedSignInStops() {
        cloudRecorder.answer("asyncRegisterUser", "Unknown user ID. Check that your user ID has been configured using Vela Setup on a PC or Mac")
        openSettings()
        tryVerify(function () { return cloudRecorder.count("restoreOrders") === 1 })
        cloudRecorder.clearCalls()
        click("signInButton")
        compare(cloudRecorder.calls, ["asyncRegisterUser false"], "no download after a failed sign-in")
        compare(find("resultText").text, "Unknown user ID. Check that your user ID has been configured using Vela Setup on a PC or Mac")
        verify(Qt.colorEqual(find("resultText").color, "red"))
        compare(page.progressState, 0)
        verify(find("signInButton").enabled)
        verify(find("homeButton").enabled)
    }

    function test_signInButtonNeedsBothFields() {
        openSettings()
        verify(find("signInButton").enabled)
        var f = typeInto("userIdField", "")
        keyClick(Qt.Key_Backspace)
        verify(!find("signInButton").enabled)
    }

    function test_backup_data() {
        return [
            { tag: "complete", answer: "", shown: "Backup complete!", checks: 1 },
            { tag: "failed", answer: "No orders to backup", shown: "No orders to backup", checks: 0 }
        ]
    }
    function test_backup(d) {
        cloudRecorder.answer("backupOrders", d.answer)
        openSettings()
        tryVerify(function () { return cloudRecorder.count("restoreOrders") === 1 })
        cloudRecorder.clearCalls()
        click("backupLink")
        compare(cloudRecorder.count("backupOrders false"), 1)
        compare(find("backupResult").text, d.shown)
        compare(cloudRecorder.count("restoreOrders true"), d.checks, "the backup date asked again")
        verify(find("backupLink").enabled)
        verify(page.enabled)
    }

    function test_restoreAsksFirst_data() {
        return [
            { tag: "yes, complete", yes: true, answer: "", shown: "Restore complete!" },
            { tag: "yes, nothing there", yes: true, answer: "No backup to restore", shown: "No backup to restore" },
            { tag: "no", yes: false, answer: "", shown: "Last backup: 01-03-2026 08:45" }
        ]
    }
    function test_restoreAsksFirst(d) {
        cloudRecorder.answer("restoreOrders", d.answer)
        openSettings()
        tryCompare(find("restoreResult"), "text", "Last backup: 01-03-2026 08:45")
        click("restoreLink")
        var dlg = find("restoreConfirm")
        tryCompare(dlg, "opened", true)
        compare(find("confirmQuestion").text, "Restore will overwrite any orders edited since the last backup.\n\nContinue?")
        compare(cloudRecorder.count("restoreOrders false"), 0, "nothing before the answer")
        if (d.yes)
            dlg.accept()
        else
            dlg.reject()
        tryCompare(dlg, "visible", false)
        compare(cloudRecorder.count("restoreOrders false"), d.yes ? 1 : 0)
        compare(find("restoreResult").text, d.shown)
        verify(find("restoreLink").enabled)
    }

    function test_sendLogs_data() {
        return [
            { tag: "sent", answer: true, shown: "Logs sent OK" },
            { tag: "failed", answer: "No internet connection?", shown: "No internet connection?" }
        ]
    }
    function test_sendLogs(d) {
        cloudRecorder.answer("sendLogs", d.answer)
        openSettings()
        click("sendLogsLink")
        var dlg = find("sendLogsDialog")
        tryCompare(dlg, "opened", true)
        compare(dlg.title, "Please provide a note to be sent with your logs")
        var note = find("logNoteArea")
        compare(note.text, "")
        tryVerify(function () { return note.activeFocus })
        typeText("Prices wrong")
        click("sendLogsSend")
        tryCompare(dlg, "visible", false)
        compare(cloudRecorder.calls.indexOf("sendLogs Prices wrong") >= 0, true)
        compare(find("sendLogsResult").text, d.shown)
        compare(find("sendLogsSend").text, "Send")
        verify(find("sendLogsSend").enabled)
        // Shown again, the note is empty.
        click("sendLogsLink")
        tryCompare(dlg, "opened", true)
        compare(note.text, "")
        click("sendLogsCancel")
        tryCompare(dlg, "visible", false)
    }

    function test_quickReinstall() {
        openSettings()
        click("quickFixesLink")
        var popup = find("quickFixPopup")
        tryCompare(popup, "opened", true)
        // The keyboard is in the popup, not on the page behind it.
        keyClick(Qt.Key_Tab)
        verify(win.activeFocusItem && testTools.find(popup, win.activeFocusItem.objectName) === win.activeFocusItem,
               "Tab stays in the popup: " + (win.activeFocusItem ? win.activeFocusItem.objectName : "nothing"))
        // Whether the dialog is up while the installer is fetched; the
        // recorded call returns at once, as only a failed download does.
        var dlg = find("downloadingDialog")
        var openedDuring = null
        function snapshot() {
            if (openedDuring === null)
                openedDuring = dlg.opened
        }
        cloudRecorder.callsChanged.connect(snapshot)
        click("quickReinstallButton")
        tryCompare(popup, "visible", false)
        tryVerify(function () { return cloudRecorder.count("installLatestVersion") === 1 })
        cloudRecorder.callsChanged.disconnect(snapshot)
        verify(openedDuring, "the download runs under the dialog")
        compare(dlg.title, "Downloading...")
    }

    function test_quickFixesClose() {
        openSettings()
        click("quickFixesLink")
        tryCompare(find("quickFixPopup"), "opened", true)
        click("quickFixClose")
        tryCompare(find("quickFixPopup"), "visible", false)
        compare(cloudRecorder.count("installLatestVersion"), 0)
    }

    function test_privacyPolicyInThePage_data() {
        return [
            { tag: "default", setting: "", url: "https://velamobile.app/privacy", shown: true },
            { tag: "set", setting: "https://example.org/privacy", url: "https://example.org/privacy", shown: true },
            { tag: "not a web address", setting: "file:///etc/passwd", url: "", shown: false }
        ]
    }
    function test_privacyPolicyInThePage(d) {
        if (d.setting !== "")
            localSettings.setValue("privacyUrl_s", d.setting)
        openSettings()
        if (!d.shown)
            ignoreWarning(/not opened, not a web address/)
        click("privacyLink")
        var loader = find("settingsWebLoader")
        compare(loader.active, d.shown)
        if (d.shown) {
            var view = findIn(loader.item, "webViewPage")
            compare(String(view.url), d.url)
            verify(!findIn(loader.item, "printButton").visible, "no printing of a web page")
            click("webCloseButton")
            verify(!loader.active)
        }
        compare(urlRecorder.urls, [], "not given to the browser")
    }

    function test_showLogsInThePage() {
        if (typeof _myOrder.recentLogFile !== "function")
            skip("the order object has no recentLogFile yet")
        openSettings()
        click("showLogsLink")
        var loader = find("settingsWebLoader")
        verify(loader.active)
        verify(!findIn(loader.item, "printButton").visible)
    }

    function test_productsEditorOverThePage() {
        openSettings()
        click("productsLink")
        var loader = find("productsLoader")
        verify(loader.active)
        if (!loader.pageAvailable) {
            compare(loader.item.heading, "Manually added products")
            click("productsCloseButton")
            verify(!loader.active)
        }
    }

    function test_checkBoxesWriteOnClick_data() {
        return [
            { tag: "inches", box: "inchesBox", key: "inches_b", before: false },
            { tag: "review details", box: "reviewDetailsBox", key: "revDet_b", before: true },
            { tag: "backup column", box: "backupColumnBox", key: "back_b", before: false },
            { tag: "paste", box: "pasteBox", key: "paste_b", before: false },
            { tag: "keep days", box: "keepDaysBox", key: "keepdys_b", before: false }
        ]
    }
    function test_checkBoxesWriteOnClick(d) {
        openSettings()
        var box = find(d.box)
        compare(box.checked, d.before)
        verify(!localSettings.contains(d.key))
        click(d.box)
        compare(localSettings.value(d.key), !d.before)
    }

    function test_keepDaysBox() {
        openSettings()
        verify(!find("keepDaysSpin").visible)
        click("keepDaysBox")
        var spin = find("keepDaysSpin")
        verify(spin.visible)
        compare(spin.value, 90)
        compare(spin.from, 10)
        compare(spin.to, 1000)
        spin.increase()
        spin.valueModified()
        compare(Number(localSettings.value("keepdys_i")), 91)
    }

    // In a narrow window every line of the form stays within the window:
    // notes and results wrap, the days box goes below its check box.
    function test_narrowWindowClipsNothing_data() {
        var names = ["keepDaysBox", "keepDaysHelp", "keepDaysSpin", "backupHelp", "backupResult", "restoreHelp",
                     "restoreResult", "vatSpin", "vatNote", "vatHelp", "scaleSpin", "scaleNote", "scaleHelp",
                     "sendLogsResult", "backupColumnHelp", "pasteHelp"]
        var rows = []
        for (var i = 0; i < names.length; ++i)
            rows.push({ tag: names[i], name: names[i] })
        return rows
    }
    function test_narrowWindowClipsNothing(d) {
        localSettings.setValue("vredit_b", true)
        localSettings.setValue("keepdys_b", true)
        cloudRecorder.answer("restoreOrdersCheck", "Last backup of the orders of this device: 01-03-2026 08:45")
        cloudRecorder.answer("backupOrders", "The backup failed: the account's folder could not be written to.")
        openSettings()
        win.width = 560
        tryCompare(win.contentItem, "width", 560)
        tryCompare(find("restoreResult"), "text", "Last backup of the orders of this device: 01-03-2026 08:45")
        click("backupLink")
        tryVerify(function () { return find("backupResult").text.indexOf("The backup failed") === 0 })
        page.sendLogsResult = "The logs could not be sent: the mail service did not answer in time."
        var item = find(d.name)
        verify(item.visible)
        waitForRendering(page)
        var right = item.mapToItem(win.contentItem, item.width, 0).x
        verify(right <= 560, d.name + " ends at " + right)
        if (item.implicitWidth !== undefined && item.wrapMode !== undefined && item.wrapMode !== Text.NoWrap)
            verify(item.width >= Math.min(item.implicitWidth, 100), d.name + " has room to wrap")
        localSettings.remove("vredit_b")
        localSettings.remove("keepdys_b")
    }

    // At the usual width a note's help button stands right beside it.
    function test_helpBesideItsNote_data() {
        return [ { tag: "VAT", note: "vatNote", help: "vatHelp" }, { tag: "scale", note: "scaleNote", help: "scaleHelp" } ]
    }
    function test_helpBesideItsNote(d) {
        localSettings.setValue("vredit_b", true)
        openSettings()
        var note = find(d.note), help = find(d.help)
        waitForRendering(page)
        var gap = help.mapToItem(null, 0, 0).x - note.mapToItem(null, note.width, 0).x
        verify(gap >= 0 && gap <= 20, "gap " + gap)
        compare(note.lineCount, 1, "on one line where there is room")
        localSettings.remove("vredit_b")
    }

    // The send-logs dialog shows its whole question, wrapped when narrow.
    function test_sendLogsTitleWhole_data() {
        return [ { tag: "usual", width: 1024 }, { tag: "narrow", width: 560 } ]
    }
    function test_sendLogsTitleWhole(d) {
        openSettings()
        win.width = d.width
        tryCompare(win.contentItem, "width", d.width)
        click("sendLogsLink")
        tryCompare(find("sendLogsDialog"), "opened", true)
        var title = find("sendLogsDialog").header
        compare(title.text, "Please provide a note to be sent with your logs")
        verify(!title.truncated)
        verify(title.contentWidth <= title.width, title.contentWidth + " in " + title.width)
        find("sendLogsDialog").close()
    }

    function test_statusAndDates() {
        localSettings.setValue("saveins3_b", true)
        localSettings.setValue("ediEnabled", true)
        localSettings.setValue("busem_s", "orders@example.com")
        localSettings.setValue("catalogues_sl", ["Local", "Acme EDI"])
        localSettings.setValue("Acme EDI_adj", new Date(Date.UTC(2026, 1, 20, 14, 0)))
        openSettings()
        compare(find("statusLine").text, "Send orders to Vela Track = true, Send orders to EDI = true")
        compare(find("businessEmail").text, "Email for receiving orders: orders@example.com")
        compare(find("versionText").text, "Version: " + Utils.getVersion())
        verify(find("centralCatalogues").visible)
        verify(find("catalogue_Acme EDI").text.indexOf("Acme EDI Fri, 20 Feb 2026 14:00:00 ") === 0,
               find("catalogue_Acme EDI").text)
        compare(find("productDataDate").text, "")
        localSettings.remove("saveins3_b")
        localSettings.remove("ediEnabled")
        localSettings.remove("catalogues_sl")
    }

    function test_replyToStoresOnlyAChange() {
        localSettings.setValue("busem_s", "orders@example.com")
        openSettings()
        var f = find("replyToField")
        compare(f.text, "")
        compare(f.placeholderText, "orders@example.com")
        reveal(f)
        mouseClick(f)
        keyClick(Qt.Key_Tab)
        verify(!localSettings.contains("busreplyto_loc"), "leaving it empty stores nothing")
        typeInto("replyToField", "office@example.com")
        keyClick(Qt.Key_Tab)
        compare(localSettings.value("busreplyto_loc"), "office@example.com")
    }

    function test_closeApplication() {
        openSettings()
        win.commsBusy = true
        click("closeAppButton")
        verify(win.closeApp)
        verify(win.visible, "not while the cloud work runs")
        win.commsBusy = false
    }
}
