import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"
import "pricecalc"
import "capture.js" as Logic
import "comps/formula.js" as Formula

// The capture page: rooms and their measured items, each with its sizes,
// product and extras. Every edit goes into the order's current item; the
// page keeps no order data of its own, and before anything else is shown
// (another item, room or tab, or another page) the fields are written back.
CaptureForm {
    id: capture
    objectName: "capturePage"

    readonly property var order: _myOrder
    readonly property var item: order.currentItem
    property string room: order.currentRoom
    // Set while the page fills its fields from an item, so that filling is
    // not taken for an edit.
    property bool isPopulating: false
    property bool copyToAll: false
    readonly property bool allowAdd: setting("allowAdd_b", true) === true
    readonly property int itemButtonSize: Style.itemButtonSize
    // The frame that marks the current room and item in their lists.
    readonly property int currentFrameWidth: 3
    readonly property var laser: typeof btdevice !== "undefined" ? btdevice : null
    readonly property bool inchesMode: item ? item.bl_inches : false
    property var catalogueList: []
    // The size field the laser readings go into.
    property var laserField: null

    readonly property string saveFailedText: "The order could not be saved, so the page stays open.\n"
                                             + "Check that the data folder can be written to, then try again."

    state: "SizeState"
    states: [
        State { name: "SizeState"; PropertyChanges { target: capture; tab: 0 } },
        State { name: "ProductState"; PropertyChanges { target: capture; tab: 1 } },
        State { name: "OptionState"; PropertyChanges { target: capture; tab: 2 } }
    ]

    hasRooms: typeof roomsModel !== "undefined" && roomsModel.count > 0
    hasItem: item !== null
    pasteShown: setting("paste_b", false) === true
    newExtraShown: allowAdd
    notesIncShown: notesArea.text !== ""
    originalBandText: item ? item.bl_band : ""
    originalBandShown: item ? Logic.originalBandShown(item.bl_bandOverride, item.bl_band) : false
    priceText: order.blindprice
    priceManual: item ? item.manualPrice : false
    totalText: order.blindpriceex
    totalShown: order.blindprice !== order.blindpriceex
    warningText: order.warning
    warningFail: order.warningfail
    warningCount: order.numWarns
    copyRoomEnabled: roomItemsModel.count > 1
    copyAllEnabled: Logic.copyToAllTarget(roomsModel.count, roomItemsModel.count).enabled
    calculatorEnabled: Logic.calculatorEnabled(productCombo.currentText, supplierCombo.currentText,
                                               rangeCombo.currentText, colourCombo.currentText,
                                               colourCombo.cbmodel ? colourCombo.cbmodel.comboList : [])
    catalogueShown: catalogueList.length > 1
    captionText: item ? Logic.caption(room, item.indexInRoom, item.bl_multiple) : ""
    vatWarningText: Logic.vatWarning(typeof Utils !== "undefined" ? Utils.baseVATrate() : 20, setting("vr_d", 20))

    function setting(key, fallback) {
        return typeof localSettings !== "undefined" ? localSettings.value(key, fallback) : fallback
    }

    function report(text, ok) {
        if (typeof errorPopup === "undefined")
            return
        if (ok)
            errorPopup.showOK(text)
        else
            errorPopup.show(text)
    }

    // ---- sizes ---------------------------------------------------------

    function toMm(text) { return order.inches2mm(text) }
    function toInches(mm) { return order.mm2Inches(mm) }

    function fieldSize(text, current) {
        return Logic.fieldSize(text, current, inchesCheck.checked, toMm, toInches)
    }

    // The size fields show the item's sizes until the user types; once an
    // edit is written back they show the item again.
    function bindSizes() {
        widthField.text = Qt.binding(function () {
            return item ? Logic.sizeText(item.bl_width, item.bl_inches, toInches) : "" })
        dropField.text = Qt.binding(function () {
            return item ? Logic.sizeText(item.bl_drop, item.bl_inches, toInches) : "" })
        fixHeightField.text = Qt.binding(function () {
            return item ? Logic.sizeText(item.bl_fixheight, item.bl_inches, toInches) : "" })
    }

    // The item's size a field shows.
    function sizeKey(field) {
        return field === widthField ? "bl_width" : field === dropField ? "bl_drop" : "bl_fixheight"
    }

    function commitSize(field) {
        if (!item)
            return
        // The item takes the size as it was typed or measured. In inches mode
        // the field shows it to the nearest eighth of an inch, and reading
        // that text back (the edit of a field that still shows the item's
        // size ends again whenever it loses the focus) would move "950mm"
        // or a laser reading by a millimetre or two.
        var key = sizeKey(field)
        var mm = fieldSize(field.text, item[key])
        item[key] = mm
        field.text = Logic.sizeText(mm, inchesCheck.checked, toInches)
        saveData(true)
        bindSizes()
    }

    function nextSizeField(field) {
        if (field === widthField)
            return dropField
        if (field === dropField)
            return fixHeightField
        return null
    }

    // A laser reading is millimetres whatever unit the field shows.
    function takeReading(reading) {
        var field = laserField
        if (!field || !item)
            return
        laserPopup.close()
        field.text = String(reading) + "mm"
        commitSize(field)
        var next = nextSizeField(field)
        if (next)
            next.forceActiveFocus()
        else
            capture.forceActiveFocus()
        if (laser)
            laser.clearMeasures()
    }

    function updateLaserPopup() {
        var field = widthField.activeFocus ? widthField : dropField.activeFocus ? dropField
                  : fixHeightField.activeFocus ? fixHeightField : null
        var readings = laser ? laser.measures : []
        if (field && readings && readings.length > 0) {
            laserField = field
            var p = field.mapToItem(capture, 0, field.height)
            laserPopup.x = p.x
            laserPopup.y = p.y
            if (!laserPopup.opened)
                laserPopup.open()
        } else if (!laserList.activeFocus) {
            laserPopup.close()
        }
    }

    function pasteInto(field) {
        field.forceActiveFocus()
        field.selectAll()
        field.paste()
        order.changed = true
        commitSize(field)
    }

    // ---- combos --------------------------------------------------------

    // The combos show the item's values; any user choice since the item was
    // shown is marked, so that writing the fields back keeps a value the
    // lists no longer offer.
    function syncCombos() {
        var it = item
        isPopulating = true
        productCombo.chosen = false
        supplierCombo.chosen = false
        rangeCombo.chosen = false
        colourCombo.chosen = false
        controlsCombo.chosen = false
        fixingCombo.chosen = false
        measureCombo.chosen = false
        catalogueCombo.chosen = false
        if (it) {
            productCombo.currentIndex = Logic.comboIndexOf(productCBModel.comboList, it.bl_product)
            supplierCombo.currentIndex = Logic.comboIndexOf(supplierCBModel.comboList, it.bl_supplier)
            rangeCombo.currentIndex = Logic.comboIndexOf(rangeCBModel.comboList, it.bl_range)
            colourCombo.currentIndex = Logic.comboIndexOf(colourCBModel.comboList, it.bl_color)
            bandCombo.currentIndex = bandCBModel.comboList.indexOf(Logic.shownBand(it.bl_bandOverride, it.bl_band))
            // The models' own current entries follow too: a product change
            // keeps the shown item's measure and control types where the new
            // product offers them.
            controlsCBModel.currentIndex = Math.max(0, Utils.indexOfCaseAware(controlsCBModel.comboList, it.bl_controls, Qt.CaseInsensitive))
            fixtypeCBModel.currentIndex = Math.max(0, Utils.indexOfCaseAware(fixtypeCBModel.comboList, it.bl_fixType, Qt.CaseInsensitive))
            measureTypeCBModel.currentIndex = Math.max(0, Utils.indexOfCaseAware(measureTypeCBModel.comboList, it.bl_measureType, Qt.CaseInsensitive))
            controlsCombo.currentIndex = controlsCBModel.currentIndex
            fixingCombo.currentIndex = fixtypeCBModel.currentIndex
            measureCombo.currentIndex = measureTypeCBModel.currentIndex
            if (catalogueList.length > 0)
                catalogueCombo.currentIndex = Logic.catalogueIndex(catalogueList, it.bl_catalogue)
        } else {
            productCombo.currentIndex = -1
            supplierCombo.currentIndex = -1
            rangeCombo.currentIndex = -1
            colourCombo.currentIndex = -1
            bandCombo.currentIndex = -1
        }
        widthLabelText = it ? Logic.widthLabel(it.bl_product, order.slatsOnlyText()) : "Width"
        isPopulating = false
    }

    property bool syncPending: false
    function scheduleSync() {
        if (syncPending)
            return
        syncPending = true
        Qt.callLater(function () {
            syncPending = false
            syncCombos()
        })
    }

    function comboValue(combo, value, caseInsensitive) {
        var list = combo.cbmodel ? combo.cbmodel.comboList : combo.model
        return Logic.comboValue(list, combo.currentIndex, value, combo.chosen, caseInsensitive)
    }

    // The catalogues to switch between, from the account's list.
    function fillCatalogues() {
        var list = typeof localSettings !== "undefined" ? localSettings.getList("catalogues_sl", []) : []
        catalogueList = Logic.catalogueEntries(list)
        catalogueCombo.model = catalogueList
    }

    function chooseCatalogue(index) {
        var name = catalogueList[index]
        if (!item || name === undefined)
            return
        var own = item.bl_catalogue === "" ? "Local" : item.bl_catalogue
        if (name === own)
            return
        if (!order.setCatalogue(name)) {
            report("Failed to switch to catalogue: " + name, false)
            // A failed switch leaves the missing folder selected; the item's
            // own catalogue gives its lists back.
            order.setCatalogue(own)
            refreshItem()
            return
        }
        report("Switched to catalogue: " + name, true)
        item.bl_catalogue = name
        order.productSelected(0)
        order.changed = true
        refreshItem()
    }

    function chooseBand(index) {
        var it = item
        if (!it || index < 0)
            return
        var choice = Logic.bandChoice(index, bandCombo.textAt(index), it.manualPrice)
        if (choice.clearManual) {
            it.manualPrice = false
            it.calcMap = {}
        }
        it.bl_bandOverride = choice.override
        order.processOrderItem(true)
        syncCombos()
    }

    // ---- the item ------------------------------------------------------

    // Writes the shown fields into the selected item and prices it. A
    // forced save also writes the order file; false when that failed, which
    // the window's message tells.
    function saveData(force) {
        if (force)
            order.changed = true
        selectionPopup.close()
        var it = item
        if (order.changed && it) {
            it.bl_inches = inchesCheck.checked
            it.bl_inchesJob = jobInchesCheck.checked
            it.bl_width = fieldSize(widthField.text, it.bl_width)
            it.bl_drop = fieldSize(dropField.text, it.bl_drop)
            it.bl_fixheight = fieldSize(fixHeightField.text, it.bl_fixheight)
            it.bl_controls = comboValue(controlsCombo, it.bl_controls, true)
            it.bl_fixType = comboValue(fixingCombo, it.bl_fixType, true)
            it.bl_measureType = comboValue(measureCombo, it.bl_measureType, true)
            it.bl_notes = notesArea.text
            it.bl_notesInc = notesIncCheck.checked
            if (catalogueList.length > 0)
                it.bl_catalogue = comboValue(catalogueCombo, it.bl_catalogue, false)
            it.bl_product = comboValue(productCombo, it.bl_product, false)
            it.bl_supplier = comboValue(supplierCombo, it.bl_supplier, false)
            it.bl_range = comboValue(rangeCombo, it.bl_range, false)
            it.bl_color = comboValue(colourCombo, it.bl_color, false)
            order.processOrderItem(true)
        }
        if (!force)
            return true
        var saved = order.saveOrder()
        if (!saved)
            report(saveFailedText, false)
        return saved
    }

    // Shows the current item's values in the fields that do not follow it
    // by binding.
    function refreshItem() {
        isPopulating = true
        room = order.currentRoom
        var it = item
        notesArea.text = it ? it.bl_notes : ""
        notesIncCheck.checked = Qt.binding(function () { return item ? item.bl_notesInc : false })
        inchesCheck.checked = Qt.binding(function () { return item ? item.bl_inches : false })
        jobInchesCheck.checked = Qt.binding(function () { return item ? item.bl_inchesJob : false })
        bindSizes()
        supplierNotesText = it ? order.supplierNotes() : ""
        options.optionsModel = it ? order.getOptionsProxyModel() : null
        syncCombos()
        isPopulating = false
    }

    function showItem(roomName, index) {
        order.setBlind(roomName, index < 0 ? 0 : index)
        refreshItem()
    }

    function showPage() {
        fillCatalogues()
        jobInchesShown = setting("jusr_b", false) === true
        // The page is made while the window changes its state, and the page
        // it leaves may still take the focus on its way out (the customer
        // page does, to finish an edit): the keyboard is given to this page
        // once that is done.
        if (order.currentRoom === "") {
            refreshItem()
            Qt.callLater(openRoomDialog)
            return
        }
        showItem(order.currentRoom, 0)
        Qt.callLater(focusFirstField)
    }

    function focusFirstField() {
        if (state === "SizeState" && item && !roomDialog.visible && !newRoomDialog.visible)
            widthField.forceActiveFocus()
    }

    function switchTab(name) {
        saveData(true)
        state = name
        if (name === "SizeState")
            focusFirstField()
    }

    // ---- rooms and items -----------------------------------------------

    function openRoomDialog() {
        roomDialog.open()
    }

    function roomNames() {
        var names = []
        for (var i = 0; i < roomsModel.count; ++i)
            names.push(String(roomsModel.data(roomsModel.index(i, 0), 256)))
        return names
    }

    function startRoom(name) {
        order.addBlind(name)
        state = "SizeState"
        refreshItem()
        focusFirstField()
    }

    function roomChosen(selected) {
        switch (Logic.roomAction(selected, roomNames())) {
        case "new":
            newRoomDialog.newtext = ""
            newRoomDialog.open()
            break
        case "show":
            showItem(selected, 0)
            focusFirstField()
            break
        case "start":
            startRoom(selected)
            break
        }
    }

    function newRoom(name) {
        var t = String(name).trim()
        if (t === "")
            return
        roomNamesCBModel.addElement(t)
        startRoom(t)
    }

    function newItem() {
        if (room === "")
            return
        saveData(true)
        order.addBlind(room)
        refreshItem()
        itemsList.positionViewAtEnd()
        widthField.forceActiveFocus()
    }

    function removeItem() {
        var it = item
        if (!it)
            return
        var oldRooms = roomNames()
        var removedRoom = room
        var row = order.indexInRoom()
        order.removeBlind(removedRoom, row)
        if (order.currentRoom === removedRoom && roomItemsModel.count > 0) {
            showItem(removedRoom, Logic.rowAfterRemove(row, roomItemsModel.count))
            return
        }
        var next = Logic.roomAfterRemove(oldRooms, removedRoom, roomNames())
        if (next !== "") {
            showItem(next, 0)
            return
        }
        state = "SizeState"
        refreshItem()
    }

    function setMultiple(text) {
        if (!item)
            return
        item.bl_multiple = Logic.multipleValue(text)
        order.processOrderItem(true)
    }

    function renameRoom(name) {
        var t = String(name).trim()
        if (t === "" || t === room)
            return
        order.changeRoomName(room, t)
        room = order.currentRoom
    }

    function openCopy(toAll) {
        if (!item)
            return
        saveData(true)
        var target = Logic.copyToAllTarget(roomsModel.count, roomItemsModel.count)
        copyToAll = toAll && target.wholeOrder
        var dlg = copyComponent.createObject(capture, {
            copyToAll: copyToAll, srcRoom: room, srcItemIndex: order.indexInRoom()
        })
        if (!dlg)
            console.warn(copyComponent.errorString())
    }

    function runCopy(dlg) {
        if (dlg.checkCount <= 0 || !item)
            return
        var row = order.indexInRoom()
        capture.enabled = false
        busyTimer.restart()
        if (copyToAll)
            order.copyToAll(room, row)
        else
            order.copyToRoom(room, row)
        order.processOrderItem(true)
    }

    function openCalculator(optionIndex) {
        calcLoader.optionIndex = optionIndex
        calcLoader.active = true
        if (calcLoader.item)
            calcLoader.item.open()
    }

    function editPrice() {
        if (!item || item.isVelaProduct())
            return
        itemFormula.openWith(order.blindprice)
    }

    // ---- wiring --------------------------------------------------------

    // Down from a size field goes into its list of laser readings.
    Keys.onDownPressed: {
        if (laserPopup.opened && laserField && laserField.activeFocus) {
            laserList.currentIndex = 0
            laserList.forceActiveFocus()
        } else {
            event.accepted = false
        }
    }

    // The window makes the page afresh each time it enters the capture state.
    Component.onCompleted: showPage()

    roomsList.delegate: OButton {
        id: roomButton
        objectName: "roomButton" + index
        readonly property bool current: String(model.qtVariant) === capture.room
        width: ListView.view.width
        height: capture.itemButtonSize
        text: String(model.qtVariant)
        pixelSize: Style.textSize
        Accessible.name: "Room " + text
        Accessible.checked: current
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: parent.radius
            border.color: Style.orange
            border.width: capture.currentFrameWidth
            visible: roomButton.current
        }
        onClicked: {
            capture.saveData(true)
            capture.showItem(String(model.qtVariant), 0)
        }
    }

    itemsList.delegate: OButton {
        id: itemButton
        objectName: "itemButton" + index
        readonly property bool current: model.qtObject === capture.item
        width: ListView.view.width
        height: capture.itemButtonSize
        text: model.room + "\n" + model.indexInRoom + (model.bl_multiple > 1 ? " (x" + model.bl_multiple + ")" : "")
        pixelSize: Style.textSize
        Accessible.name: "Item " + model.room + " " + model.indexInRoom
        Accessible.checked: current
        Rectangle {
            anchors.fill: parent
            color: "transparent"
            radius: parent.radius
            border.color: Style.orange
            border.width: capture.currentFrameWidth
            visible: itemButton.current
        }
        onClicked: {
            capture.saveData(true)
            capture.showItem(capture.room, index)
        }
    }

    newRoomButton.onClicked: {
        saveData(true)
        openRoomDialog()
    }
    newItemButton.onClicked: newItem()
    copyAllButton.onClicked: openCopy(true)
    copyRoomButton.onClicked: openCopy(false)
    sizesTab.onClicked: switchTab("SizeState")
    productTab.onClicked: switchTab("ProductState")
    extrasTab.onClicked: switchTab("OptionState")
    captionButton.onClicked: {
        renameDialog.newtext = room
        renameDialog.open()
    }
    renameButton.onClicked: {
        renameDialog.newtext = room
        renameDialog.open()
    }
    newExtraButton.onClicked: options.addNewExtra()
    multipleButton.onClicked: {
        multipleField.text = item ? Logic.multipleText(item.bl_multiple) : ""
        multipleDialog.open()
    }
    removeButton.onClicked: {
        removeDialog.question = "Do you really want to remove " + captionText + "?"
        removeDialog.open()
    }

    widthField.onTextEdited: order.changed = true
    dropField.onTextEdited: order.changed = true
    fixHeightField.onTextEdited: order.changed = true
    widthField.onEditingFinished: commitSize(widthField)
    dropField.onEditingFinished: commitSize(dropField)
    fixHeightField.onEditingFinished: commitSize(fixHeightField)
    widthField.onActiveFocusChanged: updateLaserPopup()
    dropField.onActiveFocusChanged: updateLaserPopup()
    fixHeightField.onActiveFocusChanged: updateLaserPopup()
    pasteWidthButton.onClicked: pasteInto(widthField)
    pasteDropButton.onClicked: pasteInto(dropField)

    inchesCheck.onToggled: {
        if (!item)
            return
        // The fields change unit with the item, so they are shown again
        // before they are written back.
        item.bl_inches = inchesCheck.checked
        bindSizes()
        saveData(true)
    }
    jobInchesCheck.onToggled: order.changed = true
    notesIncCheck.onToggled: order.changed = true
    notesArea.onTextChanged: if (!isPopulating) order.changed = true

    controlsCombo.onActivated: {
        controlsCombo.chosen = true
        controlsCBModel.currentIndex = index
        saveData(true)
    }
    fixingCombo.onActivated: {
        fixingCombo.chosen = true
        fixtypeCBModel.currentIndex = index
        saveData(true)
    }
    measureCombo.onActivated: {
        measureCombo.chosen = true
        measureTypeCBModel.currentIndex = index
        saveData(true)
    }
    catalogueCombo.onActivated: chooseCatalogue(index)
    productCombo.onActivated: {
        if (index < 0 || Logic.isAddText(productCombo.textAt(index)))
            return
        order.productSelected(index)
        order.changed = true
        refreshItem()
    }
    supplierCombo.onActivated: {
        if (index < 0 || Logic.isAddText(supplierCombo.textAt(index)))
            return
        order.supplierSelected(index)
        supplierNotesText = order.supplierNotes()
        order.changed = true
        syncCombos()
    }
    rangeCombo.onActivated: {
        if (index < 0 || Logic.isAddText(rangeCombo.textAt(index)))
            return
        order.rangeSelected(index)
        order.changed = true
        syncCombos()
    }
    colourCombo.onActivated: {
        if (index < 0 || Logic.isAddText(colourCombo.textAt(index)))
            return
        order.colourSelected(index)
        order.changed = true
        syncCombos()
    }
    bandCombo.onActivated: chooseBand(index)
    priceButton.onClicked: editPrice()
    calculatorButton.onClicked: openCalculator(-1)
    options.onOpenCalculator: openCalculator(optionIndex)

    Connections {
        target: capture.item
        ignoreUnknownSignals: true
        function onBl_productChanged() { capture.scheduleSync() }
        function onBl_supplierChanged() { capture.scheduleSync() }
        function onBl_rangeChanged() { capture.scheduleSync() }
        function onBl_colorChanged() { capture.scheduleSync() }
        function onBl_bandChanged() { capture.scheduleSync() }
        function onBl_bandOverrideChanged() { capture.scheduleSync() }
        function onBl_catalogueChanged() { capture.scheduleSync() }
    }
    Connections {
        target: productCBModel
        function onComboListChanged() { capture.scheduleSync() }
    }
    Connections {
        target: supplierCBModel
        function onComboListChanged() { capture.scheduleSync() }
    }
    Connections {
        target: rangeCBModel
        function onComboListChanged() { capture.scheduleSync() }
    }
    Connections {
        target: colourCBModel
        function onComboListChanged() { capture.scheduleSync() }
    }
    Connections {
        target: bandCBModel
        function onComboListChanged() { capture.scheduleSync() }
    }
    Connections {
        target: capture.order
        function onChangedOptions(text) {
            if (text !== "") {
                selectionPopup.text = text
                selectionPopup.open()
            } else {
                selectionPopup.close()
            }
        }
    }
    Connections {
        target: capture.laser
        ignoreUnknownSignals: true
        function onMeasuresChanged() { capture.updateLaserPopup() }
    }

    // ---- dialogs -------------------------------------------------------

    // A closing dialog gives the focus back to where it was before it
    // opened; the page's first field takes it after that.
    SelectRoomDialog {
        id: roomDialog
        parent: Overlay.overlay
        y: Style.dialogTop
        modal: true
        onAccepted: capture.roomChosen(selectedRoom)
        onClosed: capture.focusFirstField()
    }

    NewItemDialog {
        id: newRoomDialog
        objectName: "newRoomDialog"
        itemLabel: "New Room"
        textField.placeholderText: "New Room Name"
        onAccepted: capture.newRoom(newtext)
        onClosed: capture.focusFirstField()
    }

    NewItemDialog {
        id: renameDialog
        objectName: "renameRoomDialog"
        itemLabel: "Edit room name"
        textField.placeholderText: "Room name"
        onAccepted: capture.renameRoom(newtext)
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "removeItemDialog"
        onAccepted: capture.removeItem()
    }

    Dialog {
        id: multipleDialog
        objectName: "multipleDialog"
        title: "Number of identical items"
        parent: Overlay.overlay
        x: Math.round((parent.width - width) / 2)
        y: Style.dialogTop
        modal: true
        focus: true
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: multipleField.forceActiveFocus()
        onAccepted: capture.setMultiple(multipleField.text)

        contentItem: TextFieldInteger {
            id: multipleField
            objectName: "multipleField"
            placeholderText: "1"
            Accessible.name: "Number of identical items"
            bottomValue: 0
            topValue: 100
            onAccepted: multipleDialog.accept()
        }

        footer: DialogButtonBox {
            Button {
                objectName: "multipleOk"
                text: Style.okText
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                objectName: "multipleCancel"
                text: Style.cancelText
                Accessible.name: text
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
    }

    Component {
        id: copyComponent
        CopyItemSelection {
            parent: Overlay.overlay
            onAccepted: capture.runCopy(this)
            onFinished: {
                capture.order.sortOrdersBy("")
                capture.order.filterOrdersBy("", "")
                destroy()
            }
        }
    }

    Timer {
        id: busyTimer
        interval: Style.busyMs
        onTriggered: capture.enabled = true
    }

    FormulaPopup {
        id: itemFormula
        objectName: "itemFormula"
        onDone: {
            var price = Formula.priceChange(value, capture.order.blindprice)
            if (price !== "")
                capture.order.manualBlindPrice(price)
        }
    }

    Loader {
        id: calcLoader
        objectName: "calcLoader"
        property int optionIndex: -1
        function discard() {
            if (item && !item.visible)
                active = false
        }
        active: false
        sourceComponent: Component {
            PriceCalc {
                optionIndex: calcLoader.optionIndex
                // Not from inside its own closing: the dialog still reports
                // how it was closed after that.
                onClosed: Qt.callLater(calcLoader.discard)
            }
        }
    }

    Popup {
        id: selectionPopup
        objectName: "selectionChangesPopup"
        property alias text: selectionText.text
        parent: Overlay.overlay
        // Over the middle of the page, clear of the tabs and the toolbar.
        x: Math.round((parent.width - width) / 2)
        y: Math.round((parent.height - height) / 2)
        width: Math.min(Style.newItemWidth + Style.pageMargin * 4, parent.width)
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        contentItem: ColumnLayout {
            spacing: Style.formSpacing
            Label {
                text: "Selection Changes"
                font.bold: true
                font.pixelSize: Style.largeSize
            }
            Label {
                id: selectionText
                objectName: "selectionChangesText"
                Layout.fillWidth: true
                textFormat: Text.RichText
                wrapMode: Text.Wrap
            }
            OButton2 {
                objectName: "selectionChangesOk"
                text: Style.okText
                Layout.alignment: Qt.AlignRight
                onClicked: selectionPopup.close()
            }
        }
    }

    Popup {
        id: laserPopup
        objectName: "laserPopup"
        width: Style.laserListWidth
        height: Math.min(laserList.contentHeight, Style.laserRowHeight * 6) + topPadding + bottomPadding
        padding: 2
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        ListView {
            id: laserList
            objectName: "laserList"
            anchors.fill: parent
            clip: true
            model: capture.laser ? capture.laser.measures : []
            highlight: Rectangle { color: Style.tabFill }
            // A click leaves the focus in the size field the reading is for.
            delegate: ItemDelegate {
                objectName: "laserReading" + index
                width: laserList.width
                height: Style.laserRowHeight
                text: modelData
                focusPolicy: Qt.NoFocus
                Accessible.name: "Reading " + modelData
                onClicked: capture.takeReading(modelData)
            }
            Keys.onReturnPressed: capture.takeReading(laser.measures[currentIndex])
            Keys.onEnterPressed: capture.takeReading(laser.measures[currentIndex])
            Keys.onEscapePressed: {
                laserPopup.close()
                if (capture.laserField)
                    capture.laserField.forceActiveFocus()
            }
        }
    }
}
