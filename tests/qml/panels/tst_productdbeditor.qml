import QtQuick 2.15
import QtTest 1.15
import "../windowcase"

// The editor of manually added products, opened from the settings page's
// "Manually added products..." link. Every change is made through the page
// and read back from products.db3 by the sqlite3 tool.
WindowCase {
    name: "ProductDbEditor"

    property var editor: null
    readonly property var levels: ["Product", "Supplier", "Range", "Colour"]
    readonly property var comboNames: ["productCombo", "supplierCombo", "rangeCombo", "colourCombo"]

    function init() {
        freshSettings(true)
        localSettings.setValue("prodDB_b", true)
        localSettings.remove("dbmod")
        panelTools.removeProductDb()
    }

    function cleanup() {
        if (win && win.visible) {
            destroyWindow()
        } else if (win) {
            // Closed by the feature switch.
            win.destroy()
            win = null
            wait(0)
        }
        editor = null
    }

    // Rows another writer put in before the editor opens, as a copy from the
    // cloud would bring them; a table of our own making, as the engine makes it.
    function seed(rows) {
        var sql = "CREATE TABLE IF NOT EXISTS Products (prodID INTEGER PRIMARY KEY, product TEXT, supplier TEXT, "
                + "range TEXT, colour TEXT, UNIQUE(product, supplier, range, colour));\n"
        for (var i = 0; i < rows.length; ++i) {
            var cells = rows[i].split("|").map(function (c) { return "'" + c.replace(/'/g, "''") + "'" })
            sql += "INSERT INTO Products (product, supplier, range, colour) VALUES (" + cells.join(", ") + ");\n"
        }
        verify(panelTools.runProductSql(sql), "seeded")
    }

    function openEditor() {
        createWindow()
        click("settingsButton")
        compare(state(), "SettingsState")
        click("productsLink")
        editor = find("productsLoader").item
        verify(editor)
        compare(editor.objectName, "productDbEditor")
        tryVerify(function () { return find("productsOverlay").visible })
        return editor
    }

    function combo(level) {
        return find(comboNames[level])
    }

    // What a row shows now, copied: the model's list reads through to the
    // model, which the next change replaces.
    function shown(level) {
        var c = combo(level)
        var list = []
        for (var i = 0; i < c.cbmodel.comboList.length; ++i)
            list.push(c.cbmodel.comboList[i])
        return { list: list, current: c.currentIndex >= 0 ? c.currentText : "" }
    }

    function button(level, which) {
        return findIn(find("productDbButtons" + levels[level]), which)
    }

    // Opens a row's dialog for `which` ("addButton", "editButton", "removeButton").
    function openDialog(level, which) {
        var b = button(level, which)
        tryVerify(function () { return b.enabled && b.visible }, 2000, levels[level] + " " + which)
        mouseClick(b)
        var dlg = find("productDbDialog")
        tryCompare(dlg, "opened", true)
        return dlg
    }

    function typeName(text) {
        var field = find("productDbNameField")
        tryVerify(function () { return field.activeFocus }, 2000, "name field focused")
        field.selectAll()
        typeText(text)
        return field
    }

    function apply() {
        var dlg = find("productDbDialog")
        var b = find("productDbApply")
        verify(b.enabled, "apply enabled")
        mouseClick(b)
        tryCompare(dlg, "visible", false)
    }

    function addName(level, text) {
        var dlg = openDialog(level, "addButton")
        compare(dlg.title, "Add " + levels[level])
        compare(find("productDbNameField").text, "", "empty for a new name")
        typeName(text)
        // Enter applies as Save does.
        keyClick(Qt.Key_Return)
        tryCompare(dlg, "visible", false)
    }

    // Chooses an entry of a row's list through its popup, as a user does.
    function choose(level, text) {
        var c = combo(level)
        mouseClick(c)
        tryCompare(c.popup, "opened", true)
        var index = c.cbmodel.comboList.indexOf(text)
        verify(index >= 0, text + " listed")
        var view = c.popup.contentItem
        tryVerify(function () {
            view.positionViewAtIndex(index, 0)
            return view.itemAtIndex(index) !== null
        }, 2000, "row of " + text)
        var row = view.itemAtIndex(index)
        mouseClick(row)
        tryCompare(c.popup, "visible", false)
        compare(c.currentText, text)
    }

    // The database gives its names in an order of its own; each list
    // starts at its first entry.
    function sorted(list) {
        return list.slice().sort()
    }

    // Chooses the names from the top down, each where it is not chosen yet.
    function select(names) {
        for (var l = 0; l < names.length; ++l) {
            if (shown(l).current !== names[l])
                choose(l, names[l])
        }
    }

    function rows() {
        return sorted(panelTools.productRows())
    }

    function test_openingShowsTheFirstOfEachLevel() {
        seed(["Roller|Acme|Classic|White", "Roller|Acme|Classic|Ivory", "Roller|Acme|Deluxe|", "Roller|Blindco||",
              "Vertical|||", "Cellular|Pleatco|Honeycomb|Sand"])
        openEditor()
        compare(sorted(shown(0).list), ["Cellular", "Roller", "Vertical"])
        compare(shown(0).current, shown(0).list[0])
        choose(0, "Roller")
        compare(sorted(shown(1).list), ["Acme", "Blindco"])
        compare(shown(1).current, shown(1).list[0])
        choose(1, "Acme")
        compare(sorted(shown(2).list), ["Classic", "Deluxe"])
        choose(2, "Classic")
        compare(sorted(shown(3).list), ["Ivory", "White"])
        compare(shown(3).current, shown(3).list[0])

        choose(0, "Cellular")
        compare(shown(1).list, ["Pleatco"])
        compare(shown(2).list, ["Honeycomb"])
        compare(shown(3).list, ["Sand"])
        choose(0, "Vertical")
        compare(shown(1).list, [], "a product without suppliers lists none")
        compare(shown(2).list, [])
        compare(shown(3).list, [])
        choose(0, "Roller")
        choose(1, "Acme")
        choose(2, "Deluxe")
        compare(shown(3).list, [], "a range without colours lists none")
    }

    function test_addAtEachLevel() {
        openEditor()
        addName(0, "Roller Plus")
        compare(rows(), ["Roller Plus|||"])
        addName(1, "Acme")
        compare(rows(), ["Roller Plus|Acme||"], "the product's placeholder goes")
        addName(2, "Classic")
        compare(rows(), ["Roller Plus|Acme|Classic|"])
        addName(3, "White")
        addName(3, "Ivory")
        compare(rows(), ["Roller Plus|Acme|Classic|Ivory", "Roller Plus|Acme|Classic|White"])
        compare(shown(0).current, "Roller Plus")
        compare(shown(1).current, "Acme")
        compare(shown(2).current, "Classic")
        compare(sorted(shown(3).list), ["Ivory", "White"])
        compare(shown(3).current, "Ivory", "the new name is selected")
        compare(localSettings.value("dbmod"), true, "marked for upload")

        addName(0, "Awning")
        compare(shown(0).current, "Awning")
        compare(shown(1).list, [], "the new product's lists are empty")
        compare(rows().length, 3)
    }

    function test_rowButtonsWaitForTheLevelAbove() {
        openEditor()
        verify(button(0, "addButton").enabled)
        for (var l = 1; l < 4; ++l)
            verify(!button(l, "addButton").enabled, levels[l] + " waits")
        addName(0, "Roller")
        verify(button(1, "addButton").enabled, "supplier with a product")
        verify(!button(2, "addButton").enabled)
        addName(1, "Acme")
        verify(button(2, "addButton").enabled)
        verify(!button(3, "addButton").enabled)
        addName(2, "Classic")
        verify(button(3, "addButton").enabled)
    }

    function test_rename_data() {
        return [
            { tag: "product", level: 0, was: "Roller", now: "Roller Blind",
              rows: ["Roller Blind|Acme|Classic|Ivory", "Roller Blind|Acme|Classic|White", "Vertical|||"] },
            { tag: "supplier", level: 1, was: "Acme", now: "Acme Ltd",
              rows: ["Roller|Acme Ltd|Classic|Ivory", "Roller|Acme Ltd|Classic|White", "Vertical|||"] },
            { tag: "range", level: 2, was: "Classic", now: "Classic 2",
              rows: ["Roller|Acme|Classic 2|Ivory", "Roller|Acme|Classic 2|White", "Vertical|||"] },
            { tag: "colour", level: 3, was: "White", now: "Snow White",
              rows: ["Roller|Acme|Classic|Ivory", "Roller|Acme|Classic|Snow White", "Vertical|||"] }
        ]
    }
    function test_rename(d) {
        seed(["Roller|Acme|Classic|White", "Roller|Acme|Classic|Ivory", "Vertical|||"])
        openEditor()
        select(["Roller", "Acme", "Classic", "White"].slice(0, d.level).concat([d.was]))
        var dlg = openDialog(d.level, "editButton")
        compare(dlg.title, "Edit " + levels[d.level])
        compare(find("productDbNameField").text, d.was, "the current name to edit")
        typeName("  " + d.now + " ")
        apply()
        compare(rows(), sorted(d.rows))
        compare(shown(d.level).current, d.now, "the new name is selected")
        compare(shown(3).list.length, 2, "the names below stay")
        compare(localSettings.value("dbmod"), true)
    }

    function test_renameOntoAnExistingNameChangesNothing() {
        seed(["Roller|Acme|Classic|White", "Roller|Acme|Classic|Ivory"])
        openEditor()
        select(["Roller", "Acme", "Classic", "White"])
        openDialog(3, "editButton")
        typeName("Ivory")
        apply()
        compare(rows(), ["Roller|Acme|Classic|Ivory", "Roller|Acme|Classic|White"])
        compare(sorted(shown(3).list), ["Ivory", "White"])
    }

    // Which entry of a list is removed, and which one is to take its place:
    // the one after it, the one before it when it was the last, none when
    // it was the only one.
    function test_remove_data() {
        return [
            { tag: "first colour", level: 3, at: 0, next: 1 },
            { tag: "colour in the middle", level: 3, at: 1, next: 2 },
            { tag: "last colour", level: 3, at: 2, next: 1 },
            { tag: "only range", level: 2, at: 0, next: -1 },
            { tag: "first product", level: 0, at: 0, next: 1 },
            { tag: "last product", level: 0, at: 1, next: 0 }
        ]
    }
    function test_remove(d) {
        var seeded = ["Roller|Acme|Classic|White", "Roller|Acme|Classic|Ivory", "Roller|Acme|Classic|Cream",
                      "Vertical|||"]
        seed(seeded)
        openEditor()
        if (d.level > 0)
            select(["Roller", "Acme", "Classic"].slice(0, d.level))
        var list = shown(d.level).list
        var name = list[d.at]
        choose(d.level, name)
        var dlg = openDialog(d.level, "removeButton")
        compare(dlg.title, "Remove " + levels[d.level])
        compare(find("productDbRemoveQuestion").text, name + "?")
        verify(!find("productDbNameField").visible)
        compare(find("productDbApply").text, "OK")
        apply()
        compare(rows(), sorted(seeded.filter(function (r) { return r.split("|")[d.level] !== name })))
        compare(shown(d.level).current, d.next >= 0 ? list[d.next] : "")
        compare(localSettings.value("dbmod"), true)
    }

    function test_removingTheOnlySupplierTakesTheProduct() {
        seed(["Roller|Acme||", "Vertical|Slatco||"])
        openEditor()
        select(["Roller", "Acme"])
        openDialog(1, "removeButton")
        apply()
        compare(rows(), ["Vertical|Slatco||"])
        compare(shown(0).list, ["Vertical"])
        compare(shown(0).current, "Vertical")
        compare(shown(1).list, ["Slatco"], "the lists below follow the product now shown")
    }

    function test_cancelAndEscapeChangeNothing_data() {
        return [
            { tag: "cancel add", which: "addButton", key: false },
            { tag: "escape add", which: "addButton", key: true },
            { tag: "cancel edit", which: "editButton", key: false },
            { tag: "escape remove", which: "removeButton", key: true }
        ]
    }
    function test_cancelAndEscapeChangeNothing(d) {
        seed(["Roller|Acme||"])
        openEditor()
        var dlg = openDialog(1, d.which)
        if (d.which !== "removeButton")
            typeName("Blindco")
        if (d.key)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(find("productDbCancel"))
        tryCompare(dlg, "visible", false)
        compare(rows(), ["Roller|Acme||"])
        verify(localSettings.value("dbmod") !== true, "nothing to upload")
    }

    // Enter applies each dialog as its Save or OK button does.
    function test_enterApplies_data() {
        return [
            { tag: "add", which: "addButton", typed: "Blindco", rows: ["Roller|Acme||", "Roller|Blindco||"] },
            { tag: "edit", which: "editButton", typed: "Blindco", rows: ["Roller|Blindco||"] },
            { tag: "remove", which: "removeButton", typed: "", rows: [] }
        ]
    }
    function test_enterApplies(d) {
        seed(["Roller|Acme||"])
        openEditor()
        var dlg = openDialog(1, d.which)
        if (d.typed !== "")
            typeName(d.typed)
        keyClick(Qt.Key_Return)
        tryCompare(dlg, "visible", false)
        compare(rows(), d.rows)
    }

    function test_typedNamesKeepOnlyNameCharacters_data() {
        return [
            { tag: "apostrophe, hyphen, digit", typed: "O'Neil-2 Blinds", stored: "O'Neil-2 Blinds" },
            { tag: "ampersand dropped", typed: "Sun&Shade", stored: "SunShade" },
            { tag: "SQL text stored as a name", typed: "x'); DROP TABLE Products;--", stored: "x' DROP TABLE Products--" },
            { tag: "column name", typed: "range", stored: "range" }
        ]
    }
    function test_typedNamesKeepOnlyNameCharacters(d) {
        openEditor()
        openDialog(0, "addButton")
        compare(typeName(d.typed).text, d.stored)
        apply()
        compare(rows(), [d.stored + "|||"])
        compare(shown(0).current, d.stored)
    }

    function test_emptyNameCannotBeSaved() {
        openEditor()
        openDialog(0, "addButton")
        typeName("   ")
        verify(!find("productDbApply").enabled)
        keyClick(Qt.Key_Return)
        verify(find("productDbDialog").visible, "Enter does not save a blank name")
        keyClick(Qt.Key_Escape)
        compare(rows(), [])
    }

    function test_clearAll() {
        seed(["Roller|Acme|Classic|White", "Vertical|||"])
        openEditor()
        click("productDbClearAll")
        compare(rows(), [])
        verify(testTools.exists(panelTools.productDbPath()), "an empty database is left")
        compare(shown(0).list, [])
        compare(localSettings.value("dbmod"), true, "the emptied database goes up too")
        addName(0, "Awning")
        compare(rows(), ["Awning|||"], "the editor goes on working")
    }

    function test_featureOff() {
        localSettings.setValue("prodDB_b", false)
        seed(["Roller|Acme||"])
        openEditor()
        verify(!find("productDbEnableBox").checked)
        verify(!find("productDbGrid").enabled)
        compare(shown(0).list, [], "nothing listed while the feature is off")
        click("productDbClearAll")
        compare(rows(), [], "stored names can still be cleared away")
    }

    function test_switchingTheFeature_data() {
        return [
            { tag: "on, accepted", was: false, accept: true },
            { tag: "off, accepted", was: true, accept: true },
            { tag: "on, refused", was: false, accept: false },
            { tag: "off, refused", was: true, accept: false }
        ]
    }
    function test_switchingTheFeature(d) {
        localSettings.setValue("prodDB_b", d.was)
        openEditor()
        var box = find("productDbEnableBox")
        compare(box.checked, d.was)
        mouseClick(box)
        var confirm = find("productDbRestartConfirm")
        tryCompare(confirm, "opened", true)
        compare(confirm.question, "You must close and restart the application for this change to take effect.\n\nClose ?")
        if (d.accept) {
            confirm.accept()
            compare(localSettings.value("prodDB_b"), !d.was)
            verify(win.closeApp)
            tryCompare(win, "visible", false)
        } else {
            confirm.reject()
            tryCompare(confirm, "visible", false)
            compare(box.checked, d.was, "the box is put back")
            compare(localSettings.value("prodDB_b"), d.was)
            verify(win.visible)
        }
    }

    function test_closeReturnsToTheSettingsPage() {
        openEditor()
        click("productDbCloseButton")
        tryVerify(function () { return !find("productsOverlay").visible })
        verify(!find("productsLoader").active, "the editor is unloaded")
        compare(state(), "SettingsState")
    }
}
