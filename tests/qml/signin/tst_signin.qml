import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// Connecting a device to an account on the settings page, against the
// loopback object store, and the product database upload on Home.
WindowCase {
    name: "SignIn"

    function init() {
        freshSettings(false)
        store.configure()
        localSettings.remove("regem_s")
        localSettings.remove("userID_s")
        localSettings.remove("busem_s")
        cloudRecorder.clearCalls()
    }

    function cleanup() {
        destroyWindow()
    }

    function test_registerThenFirstDownload() {
        store.remove("jo@example.com/bkup/anna/backup.zip")
        createWindow()
        compare(state(), "SettingsState")
        compare(find("signInButton").text, "Register...")
        typeInto("emailField", "jo@example.com")
        typeInto("userIdField", "ANNA")
        store.clearRequests()
        click("signInButton")

        compare(localSettings.value("regem_s"), "jo@example.com")
        compare(localSettings.value("userID_s"), "anna")
        compare(localSettings.value("userName_s"), "Anna Smith")
        compare(localSettings.value("AcctError"), false)
        compare(cloudRecorder.count("asyncRegisterUser true"), 1, "a new user ID")
        compare(cloudRecorder.count("asyncCheckForData"), 1)
        compare(cloudRecorder.count("restoreOrders true"), 1, "the backup date after the download")
        compare(find("restoreResult").text, "No backup to restore")

        var page = find("settingsLoader").item
        compare(page.progressState, 0)
        compare(find("resultText").text, "Downloaded new product data. Downloaded new settings.")
        compare(find("registrationLine").text, "This device is registered to: Anna Smith")
        compare(find("signInButton").text, "Check for new data...")
        compare(find("instruction").text, "To update your catalogue press Check for new data...")
        // The configuration archive's values arrived and are shown.
        compare(find("businessEmail").text, "Email for receiving orders: orders@example.com")
        verify(find("productDataDate").text !== "")
        verify(find("settingsDataDate").text !== "")
        verify(testTools.exists(testTools.dataFolder() + "/V3VelaData/Roller/prod.ini"))
        compare(store.requests("GET", "jo@example.com/uids/anna"), 1)
        compare(store.requests("GET", "jo@example.com/V3VelaData.zip"), 1)
        compare(store.requests("GET", "jo@example.com/VelaCfg.zip"), 1)
        verify(find("homeButton").enabled, "the toolbar is back")

        // Now the device has an account, the settings can be left.
        click("settingsButton")
        compare(state(), "Home")
    }

    function test_unknownUserStopsBeforeAnyDownload() {
        createWindow()
        typeInto("emailField", "jo@example.com")
        typeInto("userIdField", "nobody")
        store.clearRequests()
        click("signInButton")
        compare(find("resultText").text,
                "Unknown user ID. Check that your user ID has been configured using Vela Setup on a PC or Mac")
        verify(Qt.colorEqual(find("resultText").color, "red"))
        compare(cloudRecorder.count("asyncCheckForData"), 0)
        compare(store.requests("GET", "V3VelaData.zip"), 0)
        compare(find("settingsLoader").item.progressState, 0)
        verify(find("signInButton").enabled)
        verify(find("homeButton").enabled)
    }

    function test_productDatabaseUploadedFromHome() {
        localSettings.setValue("regem_s", "jo@example.com")
        localSettings.setValue("userID_s", "bob")
        localSettings.setValue("userName_s", "Bob Jones")
        localSettings.setValue("AcctError", false)
        store.remove("jo@example.com/db/bob.db3")
        verify(testTools.writeFile(testTools.dataFolder() + "/db/products.db3", "products added on this device"))
        localSettings.setValue("dbmod", true)
        createWindow()
        compare(state(), "Home")
        tryVerify(function () { return localSettings.value("dbmod") === false }, 10000, "uploaded")
        compare(store.object("jo@example.com/db/bob.db3"), "products added on this device")
    }

    function test_backupThenRestoreFromTheSettingsPage() {
        localSettings.setValue("regem_s", "jo@example.com")
        localSettings.setValue("userID_s", "anna")
        localSettings.setValue("userName_s", "Anna Smith")
        localSettings.setValue("AcctError", false)
        store.remove("jo@example.com/bkup/anna/backup.zip")
        var order = JSON.stringify({ orderID: "bk-1", custName: "Ann Able", custAddr: "Ann Able\n1 Acorn Road", items: [] })
        verify(testTools.writeFile(testTools.ordersFolder() + "bk-1", order))
        createWindow()
        click("settingsButton")
        tryCompare(find("restoreResult"), "text", "No backup to restore")

        click("backupLink")
        compare(find("backupResult").text, "Backup complete!")
        verify(store.object("jo@example.com/bkup/anna/backup.zip") !== "", "the archive is in the store")
        verify(find("restoreResult").text.indexOf("Last backup: ") === 0, find("restoreResult").text)

        click("restoreLink")
        tryCompare(find("restoreConfirm"), "opened", true)
        find("restoreConfirm").accept()
        tryCompare(find("restoreConfirm"), "visible", false)
        compare(find("restoreResult").text, "Restore complete!")
        verify(testTools.exists(testTools.ordersFolder() + "bk-1"))
    }
}
