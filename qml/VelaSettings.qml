import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "qrc:/CustomStyles" 1.0
import "comps"
import "velasettings.js" as Rules
import "mainwindow.js" as Shell
import "comps/links.js" as Links

// The device's settings: the account it is connected to (sign-in, then the
// first data download), what was downloaded and when, and the device's own
// choices. The first page a new installation shows.
//
// Every field writes only what the user changed: opening and leaving the
// page leaves the stored values as they were.
Page {
    id: settingsPage
    objectName: "settingsPage"

    // Read from the settings store by readSettingsValues().
    property string regem_s
    property string userID_s
    property string userName_s
    property string busem_s
    property string version
    // 0 idle, 1 signing in, 2 downloading data
    property int progressState: 0
    // The user ID as the page found it, to tell the sign-in whether it changed.
    property string openedUserId

    property string resultText: userName_s === "" ? Style.settingResult : ""
    property color resultColor: userName_s === "" ? Style.textRed : Style.textBlack
    property string restoreResult
    property string backupResult
    property string sendLogsResult

    // The own numbering as stored when the page opened (in the fields' form).
    property string openedPrefix
    property string openedNumber
    property string openedSuffix

    property alias closeAppButton: closeAppButton

    // The widest an address field or the progress bar grows.
    readonly property int fieldMaxWidth: 400

    // Raised around every blocking cloud call; the window's toolbar waits.
    signal commsRunning(bool running)

    background: Rectangle { color: Style.pageFill }

    Component.onCompleted: {
        readSettingsValues()
        openedUserId = userID_s
        userIdField.text = userID_s
        openedPrefix = Rules.cleanAffix(localSettings.value("ordpre"))
        openedNumber = Rules.cleanNumber(localSettings.value("ordnum"))
        openedSuffix = Rules.cleanAffix(localSettings.value("orderpost"))
        prefixField.text = openedPrefix
        numberField.text = openedNumber
        suffixField.text = openedSuffix
        emailField.forceActiveFocus()
        // A device with an account learns when its orders were last backed up.
        if (regem_s !== "")
            openingCheck.start()
    }

    Component.onDestruction: leave()

    Timer {
        id: openingCheck
        interval: 10
        onTriggered: settingsPage.backupDateCheck()
    }

    function readSettingsValues() {
        regem_s = Rules.text(localSettings.value("regem_s"))
        userID_s = Rules.text(localSettings.value("userID_s"))
        userName_s = Rules.text(localSettings.value("userName_s"))
        busem_s = Rules.text(localSettings.value("busem_s"))
        version = Utils.getVersion()
        emailField.text = regem_s
        inchesBox.checked = localSettings.value("inches_b", false) === true
        reviewDetailsBox.checked = localSettings.value("revDet_b", true) === true
        replyToField.text = Rules.text(localSettings.value("busreplyto_loc"))
        productDate.text = Utils.dateDisplay(localSettings.value("V3VelaData"))
        settingsDate.text = Utils.dateDisplay(localSettings.value("VelaCfg"))
        catalogueRepeater.model = Rules.centralCatalogues(localSettings.getList("catalogues_sl", []))
    }

    // A cloud call that blocks; the toolbar waits, and comes back even when
    // the call throws.
    function runComms(call) {
        commsRunning(true)
        try {
            return call()
        } finally {
            commsRunning(false)
        }
    }

    function backupDateCheck() {
        var r = runComms(function () { return cloudComms.restoreOrders(true) })
        restoreResult = Rules.text(r)
    }

    function signIn() {
        // The fields finish their edits (the e-mail is stored) first.
        settingsPage.forceActiveFocus()
        progressState = 1
        resultColor = Style.textBlack
        resultText = "waiting for response"
        var id = Rules.normalisedUserId(userIdField.text)
        if (id !== Rules.text(localSettings.value("userID_s")))
            localSettings.setValue("userID_s", id)
        var changed = id !== openedUserId
        runComms(function () { velaData.asyncRegisterUser(changed) })
    }

    Connections {
        target: velaData
        function onAsyncResult(text) {
            if (settingsPage.progressState === 1) {
                if (Rules.signInSucceeded(text)) {
                    settingsPage.resultColor = Style.textBlack
                    settingsPage.resultText = "Checking for data..."
                    settingsPage.progressState = 2
                    settingsPage.commsRunning(true)
                    velaData.asyncCheckForData()
                } else {
                    settingsPage.resultColor = Style.textRed
                    settingsPage.resultText = text
                    settingsPage.progressState = 0
                    settingsPage.commsRunning(false)
                }
            } else if (settingsPage.progressState === 2) {
                settingsPage.resultColor = Style.textBlack
                settingsPage.resultText = text
                settingsPage.progressState = 0
                settingsPage.readSettingsValues()
                settingsPage.backupDateCheck()
                settingsPage.commsRunning(false)
            }
        }
    }

    function backup() {
        backupLink.enabled = false
        backupResult = "Creating backup..."
        settingsPage.enabled = false
        var r
        try {
            r = runComms(function () { return cloudComms.backupOrders() })
        } finally {
            settingsPage.enabled = true
            backupLink.enabled = true
        }
        if (Rules.text(r) !== "") {
            backupResult = r
        } else {
            backupResult = "Backup complete!"
            backupDateCheck()
        }
    }

    function restore() {
        restoreLink.enabled = false
        restoreResult = "Restoring backup..."
        settingsPage.enabled = false
        var r
        try {
            r = runComms(function () { return cloudComms.restoreOrders(false) })
        } finally {
            settingsPage.enabled = true
            restoreLink.enabled = true
        }
        restoreResult = Rules.text(r) !== "" ? r : "Restore complete!"
    }

    function sendLogs() {
        sendLogsResult = ""
        sendButton.text = "Sending..."
        sendButton.enabled = false
        sendBusy.running = true
        var ok = false
        try {
            ok = runComms(function () { return cloudComms.sendLogs(noteArea.text) })
        } finally {
            sendLogsResult = ok ? "Logs sent OK" : cloudComms.lastMessage()
            sendBusy.running = false
            sendButton.enabled = true
            sendButton.text = "Send"
            sendLogsDialog.close()
        }
    }

    // The own numbering fields, each written only when the user changed it
    // and removed only when the user emptied it.
    function storeNumbering() {
        var fields = [["ordpre", prefixField.text, "openedPrefix"], ["ordnum", numberField.text, "openedNumber"],
                      ["orderpost", suffixField.text, "openedSuffix"]]
        for (var i = 0; i < fields.length; ++i) {
            var key = fields[i][0]
            var action = Rules.numberingAction(settingsPage[fields[i][2]], fields[i][1])
            if (action === "write")
                localSettings.setValue(key, fields[i][1].trim())
            else if (action === "remove")
                localSettings.remove(key)
            if (action !== "keep")
                settingsPage[fields[i][2]] = fields[i][1].trim()
        }
    }

    function leave() {
        storeNumbering()
        if (reviewDetailsBox.checked !== (localSettings.value("revDet_b", true) === true))
            localSettings.setValue("revDet_b", reviewDetailsBox.checked)
        webLoader.active = false
        localSettings.sync()
    }

    function showWeb(url, noPrint) {
        webLoader.url = url
        webLoader.noPrint = noPrint
        webLoader.html = ""
        webLoader.active = true
    }

    function showLogs() {
        var log = _myOrder.recentLogFile()
        if (Shell.isLogPath(log)) {
            showWeb(Links.fileUrl(log), true)
        } else {
            showWeb("", true)
            webLoader.html = log
        }
    }

    function showPrivacyPolicy() {
        var url = Shell.privacyPolicyUrl(localSettings)
        if (Links.isWebLink(url))
            showWeb(url, true)
        else
            console.warn("not opened, not a web address:", url)
    }

    // Tab moves through the whole form; the field with the focus is
    // scrolled into view.
    Connections {
        target: settingsPage.Window.window
        function onActiveFocusItemChanged() {
            var item = settingsPage.Window.activeFocusItem
            var inForm = false
            for (var p = item ? item.parent : null; p && !inForm; p = p.parent)
                inForm = p === flick.contentItem
            if (!inForm)
                return
            var pos = item.mapToItem(flick.contentItem, 0, 0)
            if (pos.y < flick.contentY)
                flick.contentY = Math.max(0, pos.y - 20)
            else if (pos.y + item.height > flick.contentY + flick.height)
                flick.contentY = Math.min(flick.contentHeight - flick.height, pos.y + item.height - flick.height + 20)
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.height + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { objectName: "settingsScrollBar" }

        ColumnLayout {
            id: form
            x: 20
            y: 20
            width: Math.min(flick.width - 40, 760)
            spacing: 8

            Label {
                objectName: "instruction"
                text: settingsPage.userName_s === "" ? Style.settingInstruct
                                                     : "To update your catalogue press Check for new data..."
                font.bold: true
                font.pixelSize: Style.textSize
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            Label {
                text: "Your " + Style.apptitle + " Account Email"
                font.pixelSize: Style.textSize
            }
            TextField {
                id: emailField
                objectName: "emailField"
                Accessible.name: "Your " + Style.apptitle + " Account Email"
                Layout.fillWidth: true
                Layout.maximumWidth: settingsPage.fieldMaxWidth
                font.pixelSize: Style.textSize
                inputMethodHints: Style.emailhints
                EnterKey.type: Qt.EnterKeyDone
                validator: Style.emailval
                color: Utils.validEmail(text) ? Style.textBlack : Style.textRed
                selectByMouse: true
                KeyNavigation.tab: userIdField
                onEditingFinished: {
                    var v = Rules.normalisedEmail(text)
                    text = v
                    var stored = Rules.text(localSettings.value("regem_s"))
                    if (v === stored)
                        return
                    // Another account's archives must not count as downloaded.
                    localSettings.setValue("VelaCfg", "")
                    localSettings.setValue("V3VelaData", "")
                    localSettings.setValue("regem_s", v)
                    settingsPage.regem_s = v
                }
            }

            Label {
                objectName: "userIdLabel"
                text: settingsPage.userName_s === "" ? Style.settingLbl1 : "User ID"
                font.pixelSize: Style.textSize
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            TextField {
                id: userIdField
                objectName: "userIdField"
                Accessible.name: "User ID"
                Layout.preferredWidth: 100
                font.pixelSize: Style.textSize
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                selectByMouse: true
                onTextEdited: {
                    var v = Rules.normalisedUserId(text)
                    if (v !== text)
                        text = v
                }
                Keys.onReturnPressed: if (signInButton.enabled) settingsPage.signIn()
                Keys.onEnterPressed: if (signInButton.enabled) settingsPage.signIn()
            }

            Label {
                objectName: "registrationLine"
                visible: settingsPage.userName_s !== ""
                text: "This device is registered to: " + settingsPage.userName_s
                font.pixelSize: Style.textSize - 2
            }

            OButton2 {
                id: signInButton
                objectName: "signInButton"
                text: settingsPage.userName_s !== "" ? "Check for new data..." : "Register..."
                Accessible.name: text
                font.pixelSize: Style.textSize
                enabled: emailField.text !== "" && userIdField.text !== "" && settingsPage.progressState === 0
                Layout.preferredWidth: contentItem.implicitWidth + 32
                onClicked: settingsPage.signIn()
            }

            ProgressBar {
                objectName: "signInProgress"
                indeterminate: true
                visible: settingsPage.progressState !== 0
                Layout.fillWidth: true
                Layout.maximumWidth: settingsPage.fieldMaxWidth
            }
            Label {
                objectName: "resultText"
                visible: text !== ""
                text: settingsPage.resultText
                color: settingsPage.resultColor
                font.italic: true
                font.pixelSize: Style.textSize
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            CheckBox {
                id: inchesBox
                objectName: "inchesBox"
                text: "Default to inches for input.\nUncheck for mm."
                Accessible.name: "Default to inches for input. Uncheck for mm."
                font.pixelSize: Style.textSize
                onClicked: localSettings.setValue("inches_b", checked)
            }
            CheckBox {
                id: reviewDetailsBox
                objectName: "reviewDetailsBox"
                text: "Default to show details on Review screen."
                Accessible.name: text
                font.pixelSize: Style.textSize
                onClicked: localSettings.setValue("revDet_b", checked)
            }

            Label {
                objectName: "businessEmail"
                text: "Email for receiving orders: " + settingsPage.busem_s
                font.italic: true
                font.pixelSize: Style.textSize
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Label {
                    text: "Reply-To email: "
                    font.pixelSize: Style.textSize
                }
                TextField {
                    id: replyToField
                    objectName: "replyToField"
                    Accessible.name: "Reply-To email"
                    Layout.minimumWidth: 200
                    Layout.fillWidth: true
                    Layout.maximumWidth: settingsPage.fieldMaxWidth
                    font.pixelSize: Style.textSize
                    inputMethodHints: Style.emailhints
                    EnterKey.type: Qt.EnterKeyDone
                    validator: Style.emailval
                    selectByMouse: true
                    // The account's reply-to address applies while this
                    // device has none of its own.
                    placeholderText: Rules.text(localSettings.value("busreplyto_s")) !== ""
                                     ? Rules.text(localSettings.value("busreplyto_s")) : settingsPage.busem_s
                    color: text === "" || Utils.validEmail(text) ? Style.textBlack : Style.textRed
                    function store() {
                        var v = Rules.normalisedEmail(text)
                        text = v
                        var stored = Rules.text(localSettings.value("busreplyto_loc"))
                        if (v === stored)
                            return
                        if (v === "")
                            localSettings.remove("busreplyto_loc")
                        else
                            localSettings.setValue("busreplyto_loc", v)
                    }
                    onEditingFinished: store()
                    // An emptied field is no acceptable address, so it
                    // finishes no edit; leaving it removes this device's own.
                    onActiveFocusChanged: if (!activeFocus && text === "") store()
                }
            }

            Label {
                objectName: "versionText"
                text: "Version: " + settingsPage.version
                font.pixelSize: Style.textSize
            }
            RowLayout {
                spacing: 8
                Label { text: "Last local product data:"; font.pixelSize: Style.textSize }
                Label { id: productDate; objectName: "productDataDate"; font.pixelSize: Style.textSize }
            }
            RowLayout {
                spacing: 8
                Label { text: "Last settings data:"; font.pixelSize: Style.textSize }
                Label { id: settingsDate; objectName: "settingsDataDate"; font.pixelSize: Style.textSize }
            }
            RowLayout {
                objectName: "centralCatalogues"
                visible: catalogueRepeater.count > 0
                spacing: 8
                Label {
                    text: "Central Catalogues: "
                    font.pixelSize: Style.textSize
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    spacing: 2
                    Repeater {
                        id: catalogueRepeater
                        model: []
                        Label {
                            objectName: "catalogue_" + modelData
                            text: modelData + " " + Utils.dateDisplay(localSettings.value(modelData + "_adj"))
                            font.pixelSize: Style.textSize
                        }
                    }
                }
            }

            OButton2 {
                id: closeAppButton
                objectName: "closeAppButton"
                text: "Close Application"
                Accessible.name: text
                font.pixelSize: Style.textSize
                Layout.preferredWidth: contentItem.implicitWidth + 32
                onClicked: {
                    var w = ApplicationWindow.window
                    if (!w)
                        return
                    if (w.closeApp !== undefined)
                        w.closeApp = true
                    w.close()
                }
            }

            RowLayout {
                spacing: 4
                CheckBox {
                    objectName: "backupColumnBox"
                    text: "Show a backup orders column on the View Orders Screen."
                    Accessible.name: text
                    font.pixelSize: Style.textSize
                    checked: localSettings.value("back_b", false) === true
                    onClicked: localSettings.setValue("back_b", checked)
                }
                HelpButton { objectName: "backupColumnHelp"; info: "This can be used to recover or find a deleted order." }
            }
            RowLayout {
                spacing: 4
                CheckBox {
                    objectName: "pasteBox"
                    text: "Show paste button for width & drop."
                    Accessible.name: text
                    font.pixelSize: Style.textSize
                    checked: localSettings.value("paste_b", false) === true
                    onClicked: localSettings.setValue("paste_b", checked)
                }
                HelpButton {
                    objectName: "pasteHelp"
                    info: "This can be used as a quick way to paste values copied from another source."
                }
            }
            RowLayout {
                spacing: 4
                CheckBox {
                    id: keepDaysBox
                    objectName: "keepDaysBox"
                    text: "Limit the days to keep Orders in <b>In Progress</b> or <b>Inbox</b>."
                    Accessible.name: "Limit the days to keep Orders in In Progress or Inbox."
                    font.pixelSize: Style.textSize
                    checked: localSettings.value("keepdys_b", false) === true
                    onClicked: localSettings.setValue("keepdys_b", checked)
                }
                HelpButton {
                    objectName: "keepDaysHelp"
                    info: "Orders that have not been opened for this many days will be removed.\n"
                          + "A large number of orders stored on the device can cause Vela to pause, \n"
                          + "e.g. while running the daily backup on first starting."
                }
            }
            // Below its box, which leaves no room beside it in a narrow window.
            SpinBox {
                id: keepDaysSpin
                objectName: "keepDaysSpin"
                Accessible.name: "Days to keep orders"
                visible: keepDaysBox.checked
                Layout.leftMargin: keepDaysBox.indicator.width + keepDaysBox.spacing
                from: 10
                to: 1000
                editable: true
                font.pixelSize: Style.textSize
                value: Rules.boundedInt(localSettings.value("keepdys_i", 90), 10, 1000, 90)
                onValueModified: localSettings.setValue("keepdys_i", value)
            }

            RowLayout {
                spacing: 4
                TextLink {
                    id: numberingLink
                    objectName: "ownNumbersLink"
                    text: "Set my own order numbers..."
                    onClicked: {
                        if (numberingFrame.visible)
                            settingsPage.storeNumbering()
                        numberingFrame.visible = !numberingFrame.visible
                        if (numberingFrame.visible)
                            prefixField.forceActiveFocus()
                    }
                }
                HelpButton { objectName: "ownNumbersHelp"; info: "Set your own order numbering on this device" }
                Label {
                    objectName: "nextNumberLine"
                    visible: !numberingFrame.visible && text !== ""
                    text: Rules.nextNumberLine(prefixField.text, numberField.text, suffixField.text)
                    font.pixelSize: Style.textSize
                }
            }
            Frame {
                id: numberingFrame
                objectName: "numberingFrame"
                visible: false
                RowLayout {
                    spacing: 6
                    TextField {
                        id: prefixField
                        objectName: "prefixField"
                        Accessible.name: "Order number prefix"
                        Layout.preferredWidth: 70
                        font.pixelSize: Style.textSize
                        selectByMouse: true
                        inputMethodHints: Qt.ImhNoPredictiveText
                        onTextChanged: {
                            var v = Rules.cleanAffix(text)
                            if (v !== text)
                                text = v
                        }
                    }
                    TextField {
                        id: numberField
                        objectName: "nextNumberField"
                        Accessible.name: "Next order number"
                        Layout.preferredWidth: 150
                        placeholderText: "next number"
                        font.pixelSize: Style.textSize
                        selectByMouse: true
                        inputMethodHints: Qt.ImhDigitsOnly
                        onTextChanged: {
                            var v = Rules.cleanNumber(text)
                            if (v !== text)
                                text = v
                        }
                    }
                    TextField {
                        id: suffixField
                        objectName: "suffixField"
                        Accessible.name: "Order number suffix"
                        Layout.preferredWidth: 70
                        font.pixelSize: Style.textSize
                        selectByMouse: true
                        inputMethodHints: Qt.ImhNoPredictiveText
                        onTextChanged: {
                            var v = Rules.cleanAffix(text)
                            if (v !== text)
                                text = v
                        }
                    }
                    HelpButton {
                        objectName: "numberingHelp"
                        info: "Order numbers created on this device will start and increment from the centre value.\n"
                              + "You can include fixed text before or after the numeric value e.g.\nAB20 10000-xyz"
                              + "\nLeave blank to use the default order ID (reverse date-userID-sequence) e.g.\n"
                              + "210215-abc-1"
                    }
                }
            }

            RowLayout {
                spacing: 4
                TextLink {
                    objectName: "productsLink"
                    text: "Manually added products..."
                    onClicked: productsLoader.active = true
                }
                HelpButton {
                    objectName: "productsHelp"
                    info: "Add, edit and remove manually added products, ranges, suppliers and colours.\n"
                          + "These will show at the bottom of the selction lists."
                }
            }

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                TextLink {
                    id: backupLink
                    objectName: "backupLink"
                    text: "Backup Orders in the cloud..."
                    onClicked: settingsPage.backup()
                }
                HelpButton {
                    objectName: "backupHelp"
                    info: "Copy all the orders on this device to the cloud.\nThey can then be restored on this or a\n"
                          + "different device connected as the userID: " + settingsPage.userID_s
                          + "\nAn automatic backup also runs every day."
                }
                Label {
                    objectName: "backupResult"
                    text: settingsPage.backupResult
                    font.pixelSize: Style.textSize
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                TextLink {
                    id: restoreLink
                    objectName: "restoreLink"
                    text: "Restore Orders from the cloud..."
                    onClicked: restoreConfirm.open()
                }
                HelpButton {
                    objectName: "restoreHelp"
                    info: "Restore previously backed up orders for the userID: " + settingsPage.userID_s
                          + "\nYou would normally only do this when you have a new device."
                }
                Label {
                    objectName: "restoreResult"
                    text: settingsPage.restoreResult
                    font.pixelSize: Style.textSize
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
            TextLink {
                objectName: "quickFixesLink"
                text: "Quick Fixes..."
                onClicked: quickFixPopup.open()
            }

            RowLayout {
                objectName: "vatRow"
                visible: localSettings.value("vredit_b", false) === true
                spacing: 8
                Layout.fillWidth: true
                Label { text: "Temporarily Change VAT %"; font.pixelSize: Style.textSize }
                SpinBox {
                    id: vatSpin
                    objectName: "vatSpin"
                    Accessible.name: "Temporarily Change VAT %"
                    from: 0
                    to: Rules.vatMaxPercent * Rules.vatScale
                    stepSize: Rules.vatScale
                    editable: true
                    font.pixelSize: Style.textSize
                    value: Rules.vatBoxValue(localSettings.value("vr_d", 20))
                    validator: FigureValidator {
                        bottom: 0
                        top: Rules.vatMaxPercent
                        decimals: 2
                    }
                    textFromValue: function (value, locale) { return Rules.vatText(value) }
                    valueFromText: function (text, locale) {
                        var v = Rules.vatFromText(text)
                        return isNaN(v) ? vatSpin.value : v
                    }
                    onValueModified: localSettings.setValue("vr_d", Rules.vatPercent(value))
                }
                Label {
                    id: vatNoteLabel
                    objectName: "vatNote"
                    text: "Temporary change your VAT rate"
                    font.pixelSize: Style.textSize - 2
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    // Only as wide as it needs unwrapped, so its help stands
                    // beside it (the wrapped text's own width would shrink it).
                    Layout.maximumWidth: Math.ceil(vatNoteWidth.advanceWidth) + 1
                    TextMetrics { id: vatNoteWidth; font: vatNoteLabel.font; text: vatNoteLabel.text }
                }
                HelpButton {
                    objectName: "vatHelp"
                    info: "This will reset when you fully close Vela Mobile or download new data.\n"
                          + "Make sure you know what you're doing if you use this!"
                }
            }

            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Label { text: "Application Scale %"; font.pixelSize: Style.textSize }
                SpinBox {
                    id: scaleSpin
                    objectName: "scaleSpin"
                    Accessible.name: "Application Scale %"
                    from: 30
                    to: 200
                    stepSize: 5
                    editable: true
                    font.pixelSize: Style.textSize
                    value: Rules.boundedInt(localSettings.value("scale", 100), 30, 200, 100)
                    onValueModified: localSettings.setValue("scale", value)
                }
                Label {
                    id: scaleNoteLabel
                    objectName: "scaleNote"
                    text: "Close and re-open the application to apply."
                    font.pixelSize: Style.textSize - 2
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                    // Only as wide as it needs unwrapped, so its help stands
                    // beside it (the wrapped text's own width would shrink it).
                    Layout.maximumWidth: Math.ceil(scaleNoteWidth.advanceWidth) + 1
                    TextMetrics { id: scaleNoteWidth; font: scaleNoteLabel.font; text: scaleNoteLabel.text }
                }
                HelpButton { objectName: "scaleHelp"; info: "Make the application interface larger or smaller. Default is 100%" }
            }

            TextLink {
                objectName: "privacyLink"
                text: "Privacy Policy..."
                onClicked: settingsPage.showPrivacyPolicy()
            }
            TextLink {
                objectName: "showLogsLink"
                text: "Show logs..."
                onClicked: settingsPage.showLogs()
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                TextLink {
                    objectName: "sendLogsLink"
                    text: "Send logs to Vela Support..."
                    onClicked: sendLogsDialog.open()
                }
                Label {
                    objectName: "sendLogsResult"
                    text: settingsPage.sendLogsResult
                    font.pixelSize: Style.textSize
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            Label {
                objectName: "statusLine"
                text: Rules.statusLine(localSettings.value("saveins3_b", false), localSettings.value("ediEnabled", false))
                font.pixelSize: Style.textSize - 2
                color: Style.darkishGrey
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
    }

    // ---- over the page ---------------------------------------------------

    // The privacy policy or the log in the page's own web view.
    Loader {
        id: webLoader
        objectName: "settingsWebLoader"
        anchors.fill: parent
        active: false
        z: 10
        property string url
        property bool noPrint: true
        property string html
        sourceComponent: Rectangle {
            color: Style.lightGrey
            OWebView {
                id: pageWeb
                objectName: "settingsWebView"
                anchors.fill: parent
                anchors.topMargin: 50
                noPrint: webLoader.noPrint
                initialUrl: webLoader.url
                Component.onCompleted: {
                    if (webLoader.html !== "")
                        html = webLoader.html
                }
            }
            Button {
                objectName: "webCloseButton"
                text: "Close"
                Accessible.name: text
                x: 8
                y: 6
                onClicked: webLoader.active = false
            }
        }
    }

    // The editor of manually added products, over the page.
    Rectangle {
        objectName: "productsOverlay"
        anchors.fill: parent
        visible: productsLoader.active
        color: Style.pageFill
        z: 11
        PageLoader {
            id: productsLoader
            objectName: "productsLoader"
            anchors.fill: parent
            page: "ProductDbEditor.qml"
        }
        Connections {
            target: productsLoader.item
            ignoreUnknownSignals: true
            function onClosed() { productsLoader.active = false }
        }
        Button {
            objectName: "productsCloseButton"
            visible: productsLoader.active && !productsLoader.pageAvailable
            text: "Close"
            Accessible.name: text
            x: 8
            y: 6
            onClicked: productsLoader.active = false
        }
    }

    ConfirmDialog {
        id: restoreConfirm
        objectName: "restoreConfirm"
        parent: Overlay.overlay
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: Style.dialogTop
        question: "Restore will overwrite any orders edited since the last backup.\n\nContinue?"
        onAccepted: settingsPage.restore()
    }

    Dialog {
        id: sendLogsDialog
        objectName: "sendLogsDialog"
        parent: Overlay.overlay
        modal: true
        title: "Please provide a note to be sent with your logs"
        width: Math.min(parent ? parent.width - 2 * Style.pageMargin : Style.logsDialogWidth, Style.logsDialogWidth)
        // The whole question, wrapped where the dialog is narrow.
        header: Label {
            objectName: "sendLogsTitle"
            text: sendLogsDialog.title
            wrapMode: Text.WordWrap
            font.pixelSize: Style.dialogTitleSize
            topPadding: Style.dialogTitleTop
            leftPadding: Style.dialogTitleSide
            rightPadding: Style.dialogTitleSide
        }
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: Style.dialogTop
        closePolicy: Popup.CloseOnEscape
        onAboutToShow: noteArea.text = ""
        onOpened: noteArea.forceActiveFocus()

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 250
                TextArea {
                    id: noteArea
                    objectName: "logNoteArea"
                    Accessible.name: "Note to send with the logs"
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    selectByMouse: true
                    font.pixelSize: Style.textSize
                    background: Rectangle { border.color: Style.midGrey; color: Style.fieldFill }
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                BusyIndicator {
                    id: sendBusy
                    objectName: "sendLogsBusy"
                    running: false
                    visible: running
                    Layout.preferredHeight: 32
                    Layout.preferredWidth: 32
                }
                Button {
                    objectName: "sendLogsCancel"
                    text: "Cancel"
                    Accessible.name: text
                    onClicked: sendLogsDialog.close()
                }
                Button {
                    id: sendButton
                    objectName: "sendLogsSend"
                    text: "Send"
                    Accessible.name: "Send"
                    onClicked: settingsPage.sendLogs()
                }
            }
        }
    }

    Popup {
        id: quickFixPopup
        objectName: "quickFixPopup"
        parent: Overlay.overlay
        modal: true
        // The keyboard moves into the popup with it.
        focus: true
        width: 360
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: Style.dialogTop
        closePolicy: Popup.CloseOnEscape

        ColumnLayout {
            anchors.fill: parent
            spacing: 12
            RowLayout {
                Layout.fillWidth: true
                Label {
                    text: "Vela Mobile Quick Fixes"
                    font.bold: true
                    font.pixelSize: Style.largeSize
                    Layout.fillWidth: true
                }
                ToolButton {
                    objectName: "quickFixClose"
                    text: Style.fa_close
                    font.family: Style.iconFont
                    font.pixelSize: Style.iconSize
                    Accessible.name: "Close"
                    onClicked: quickFixPopup.close()
                }
            }
            Button {
                objectName: "quickReinstallButton"
                text: "Quick Reinstall"
                Accessible.name: text
                font.pixelSize: Style.textSize
                onClicked: {
                    quickFixPopup.close()
                    downloadingDialog.open()
                    reinstallTimer.start()
                }
            }
        }
    }

    Dialog {
        id: downloadingDialog
        objectName: "downloadingDialog"
        parent: Overlay.overlay
        modal: true
        title: "Downloading..."
        x: parent ? Math.round((parent.width - width) / 2) : 0
        y: Style.dialogTop
        closePolicy: Popup.NoAutoClose
        ProgressBar {
            indeterminate: true
            width: 280
        }
    }

    // The dialog paints before the installer download holds the window.
    Timer {
        id: reinstallTimer
        interval: 10
        onTriggered: {
            cloudComms.installLatestVersion()
            // Back only when the installer could not be fetched or started,
            // which the user has been told; the page goes on.
            downloadingDialog.close()
        }
    }
}
