import QtQuick 2.15
import QtTest 1.15

// Sizes typed on the capture page in each unit land in the order file as
// whole millimetres; the laser readings, the paste buttons and the
// keyboard order of the fields.
CaptureCase {
    name: "CaptureSizes"

    function init() {
        freshCapture()
    }

    function cleanup() {
        destroyWindow()
    }

    function startItem() {
        createWindow()
        newOrderInCapture()
        chooseRoom("Lounge")
    }

    function test_typedSizeInTheOrderFile_data() {
        return [
            { tag: "centimetres", field: "widthField", key: "width", typed: "120cm", shown: "1200", stored: 1200 },
            { tag: "millimetres", field: "widthField", key: "width", typed: "950mm", shown: "950", stored: 950 },
            { tag: "plain number", field: "dropField", key: "drop", typed: "1500", shown: "1500", stored: 1500 },
            { tag: "decimal centimetres", field: "dropField", key: "drop", typed: "152.4cm", shown: "1524", stored: 1524 },
            { tag: "fixing height", field: "fixHeightField", key: "fixheight", typed: "210cm", shown: "2100", stored: 2100 },
            { tag: "letters", field: "widthField", key: "width", typed: "abc", shown: "", stored: 0 },
            { tag: "zero", field: "dropField", key: "drop", typed: "0", shown: "", stored: 0 }
        ]
    }
    function test_typedSizeInTheOrderFile(d) {
        startItem()
        var f = typeSize(d.field, d.typed)
        compare(f.text, d.shown)
        var doc = leaveAndRead()
        compare(doc.items.length, 1)
        compare(doc.items[0][d.key], d.stored)
        compare(doc.items[0].inches, false)
    }

    function test_inchesTyped_data() {
        return [
            { tag: "inches with a fraction", typed: "47 1/4", shown: "47 1/4", stored: 1200 },
            { tag: "whole inches", typed: "10", shown: "10", stored: 254 },
            { tag: "centimetres in inches mode", typed: "120cm", shown: "47 1/4", stored: 1200 },
            // Shown to the nearest eighth, kept to the millimetre typed.
            { tag: "millimetres in inches mode", typed: "950mm", shown: "37 3/8", stored: 950 },
            { tag: "millimetres between eighths", typed: "1002mm", shown: "39 1/2", stored: 1002 },
            { tag: "letters", typed: "abc", shown: "", stored: 0 }
        ]
    }
    function test_inchesTyped(d) {
        // New items start in inches mode.
        localSettings.setValue("inches_b", true)
        startItem()
        verify(find("inchesCheck").checked)
        var f = typeSize("widthField", d.typed)
        compare(f.text, d.shown)
        compare(item().bl_width, d.stored)
        var doc = leaveAndRead()
        compare(doc.items[0].width, d.stored)
        compare(doc.items[0].inches, true)
    }

    function test_inchesModeSwitchKeepsTheSizes() {
        startItem()
        typeSize("widthField", "950")
        typeSize("dropField", "1200")
        click("inchesCheck")
        compare(find("widthField").text, "37 3/8")
        compare(find("dropField").text, "47 1/4")
        // Shown in eighths, kept to the millimetre.
        compare(item().bl_width, 950)
        click("productTab")
        click("sizesTab")
        compare(item().bl_width, 950)
        var doc = leaveAndRead()
        compare(doc.items[0].width, 950)
        compare(doc.items[0].drop, 1200)
        compare(doc.items[0].inches, true)
    }

    function test_laserReadingsFillTheFieldsInTurn() {
        startItem()
        var width = find("widthField")
        var popup = find("laserPopup")
        verify(!popup.visible)
        tryVerify(function () { return width.activeFocus })
        captureTools.setReadings(["1234", "2001"])
        tryVerify(function () { return popup.opened }, 3000, "readings listed")
        compare(find("laserList").count, 2)
        click("laserReading0")
        compare(width.text, "1234")
        // The click left the focus in the field until the reading moved it.
        compare(item().bl_width, 1234)
        // The focus moves on and the readings are used up.
        tryVerify(function () { return find("dropField").activeFocus })
        compare(btdevice.measures.length, 0)
        tryVerify(function () { return !popup.visible })

        captureTools.setReadings(["1800"])
        tryVerify(function () { return popup.opened }, 3000, "reading for the drop")
        click("laserReading0")
        compare(item().bl_drop, 1800)
        tryVerify(function () { return find("fixHeightField").activeFocus })
    }

    function test_laserReadingsByKeyboard() {
        startItem()
        var width = find("widthField")
        tryVerify(function () { return width.activeFocus })
        captureTools.setReadings(["1500", "1750"])
        tryVerify(function () { return find("laserPopup").opened })
        keyClick(Qt.Key_Down)
        verify(find("laserList").activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(item().bl_width, 1750)
        tryVerify(function () { return find("dropField").activeFocus })
        // Escape leaves the list and the readings for later.
        captureTools.setReadings(["900"])
        tryVerify(function () { return find("laserPopup").opened })
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return find("dropField").activeFocus })
        compare(item().bl_drop, 0)
        compare(btdevice.measures, ["900"])
    }

    function test_laserReadingInInchesModeIsMillimetres_data() {
        return [
            { tag: "on an eighth", reading: "1200", shown: "47 1/4" },
            // The reading is kept, not the eighth it is shown as.
            { tag: "between eighths", reading: "950", shown: "37 3/8" }
        ]
    }
    function test_laserReadingInInchesModeIsMillimetres(d) {
        localSettings.setValue("inches_b", true)
        startItem()
        tryVerify(function () { return find("widthField").activeFocus })
        captureTools.setReadings([d.reading])
        tryVerify(function () { return find("laserPopup").opened })
        click("laserReading0")
        compare(item().bl_width, Number(d.reading))
        compare(find("widthField").text, d.shown)
        compare(leaveAndRead().items[0].width, Number(d.reading))
    }

    function test_noReadingsListWithoutFocus() {
        startItem()
        click("productTab")
        captureTools.setReadings(["1234"])
        wait(100)
        verify(!find("laserPopup").visible)
        captureTools.setReadings([])
    }

    function test_pasteButtons() {
        startItem()
        verify(!find("pasteWidthButton").visible)
        destroyWindow()
        localSettings.setValue("paste_b", true)
        startItem()
        verify(find("pasteWidthButton").visible)
        verify(find("pasteDropButton").visible)
        // Something copied from elsewhere: here from the notes.
        var notes = find("notesArea").textarea
        typeIntoItem(notes, "1650")
        notes.selectAll()
        notes.copy()
        click("pasteDropButton")
        compare(find("dropField").text, "1650")
        compare(item().bl_drop, 1650)
    }

    function test_tabGoesThroughTheSizesInOrder() {
        startItem()
        var width = find("widthField")
        tryVerify(function () { return width.activeFocus })
        keyClick(Qt.Key_Tab)
        verify(find("dropField").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(find("fixHeightField").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(find("controlsCombo").activeFocus)
    }

    function test_tabLeavesTheNotes_data() {
        return [
            { tag: "to their quote box", notes: "Behind the radiator", next: "notesIncCheck" },
            { tag: "round to the width without notes", notes: "", next: "widthField" }
        ]
    }
    function test_tabLeavesTheNotes(d) {
        startItem()
        var notes = typeIntoItem(find("notesArea").textarea, d.notes)
        keyClick(Qt.Key_Tab)
        tryVerify(function () { return find(d.next).activeFocus }, 2000, d.next + " focused")
        compare(notes.text, d.notes)
    }

    function test_enterAcceptsASize() {
        startItem()
        typeInto("widthField", "80cm")
        keyClick(Qt.Key_Return)
        compare(find("widthField").text, "800")
        compare(item().bl_width, 800)
    }

    function test_slatsOnlyProductsCountSlats() {
        // A product sold as loose slats, priced by their number.
        captureTools.writeDataFile("V3VelaData/Products/Venetian Slats Only/Ranges/Acme Blinds.csv",
                                   "Range,Colour,Band\nSlat,White,S\n")
        captureTools.writeDataFile("V3VelaData/Products/Venetian Slats Only/Prices/S.csv",
                                   "Drop/Slats,2,4,6,8\n1000,10,20,30,40\n")
        startItem()
        compare(find("widthField").Accessible.name, "Width")
        click("productTab")
        choose("productCombo", "Venetian Slats Only")
        click("sizesTab")
        tryCompare(find("widthField").Accessible, "name", "Number of slats")
    }

    // Each size field stands on a row of its own after its label, the
    // paste buttons (when offered) beside width and drop, whether or not
    // they are shown.
    function test_sizeFieldsOneBelowTheOther_data() {
        return [
            { tag: "without paste buttons", paste: false },
            { tag: "with paste buttons", paste: true }
        ]
    }
    function test_sizeFieldsOneBelowTheOther(d) {
        localSettings.setValue("paste_b", d.paste)
        startItem()
        settle()
        var names = ["widthField", "dropField", "fixHeightField"]
        var fields = names.map(function (n) { return find(n) })
        var at = fields.map(function (f) { return f.mapToItem(null, 0, 0) })
        for (var i = 1; i < fields.length; ++i) {
            compare(at[i].x, at[0].x, names[i] + " below the width")
            verify(at[i].y >= at[i - 1].y + fields[i - 1].height, names[i] + " on a row below " + names[i - 1])
        }
        var pastes = ["pasteWidthButton", "pasteDropButton"]
        for (var p = 0; p < pastes.length; ++p) {
            var b = find(pastes[p])
            compare(b.visible, d.paste)
            if (!d.paste)
                continue
            var pos = b.mapToItem(null, 0, 0)
            verify(pos.x >= at[p].x + fields[p].width, pastes[p] + " right of its field")
            verify(pos.y < at[p].y + fields[p].height && pos.y + b.height > at[p].y, pastes[p] + " on its field's row")
        }
        localSettings.remove("paste_b")
    }
}
