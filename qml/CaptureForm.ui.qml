import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/CustomStyles" 1.0
import "qrc:/qml/comps"

// The layout of the capture page: the rooms and items columns on the left,
// the tabs with the item's sizes, product and extras on the right. The page
// (Capture.qml) fills in the texts and acts on the controls.
Item {
    id: form

    // What the page sets.
    property int tab: 0
    property bool hasRooms: false
    property bool hasItem: false
    property string captionText: ""
    property string vatWarningText: ""
    property string widthLabelText: "Width"
    property bool pasteShown: false
    property bool jobInchesShown: false
    property bool catalogueShown: false
    property bool notesIncShown: false
    property string supplierNotesText: ""
    property string originalBandText: ""
    property bool originalBandShown: false
    property string priceText: ""
    property bool priceManual: false
    property string totalText: ""
    property bool totalShown: false
    property string warningText: ""
    property bool warningFail: false
    property int warningCount: 0
    property bool newExtraShown: false
    property bool copyRoomEnabled: false
    property bool copyAllEnabled: false
    property bool calculatorEnabled: false
    // Room for the VAT warning's two lines beside the caption.
    readonly property int vatWarningWidth: 300
    readonly property string calculatorHelp: "Use the calculator to edit how this price is\n"
                                             + "calculated or to add a per-item discount.\n"
                                             + "Please select all product options to enable the calculator."

    // The controls the page drives.
    property alias roomsList: roomsList
    property alias itemsList: itemsList
    property alias newRoomButton: newRoomButton
    property alias newItemButton: newItemButton
    property alias copyAllButton: copyAllButton
    property alias copyRoomButton: copyRoomButton
    property alias sizesTab: sizesTab
    property alias productTab: productTab
    property alias extrasTab: extrasTab
    property alias warningsButton: warningsButton
    property alias captionButton: captionButton
    property alias renameButton: renameButton
    property alias newExtraButton: newExtraButton
    property alias multipleButton: multipleButton
    property alias removeButton: removeButton
    property alias widthField: widthField
    property alias dropField: dropField
    property alias fixHeightField: fixHeightField
    property alias pasteWidthButton: pasteWidthButton
    property alias pasteDropButton: pasteDropButton
    property alias controlsCombo: controlsCombo
    property alias fixingCombo: fixingCombo
    property alias measureCombo: measureCombo
    property alias inchesCheck: inchesCheck
    property alias jobInchesCheck: jobInchesCheck
    property alias notesArea: notesArea
    property alias notesIncCheck: notesIncCheck
    property alias catalogueCombo: catalogueCombo
    property alias productCombo: productCombo
    property alias supplierCombo: supplierCombo
    property alias rangeCombo: rangeCombo
    property alias colourCombo: colourCombo
    property alias bandCombo: bandCombo
    property alias priceButton: priceButton
    property alias calculatorButton: calculatorButton
    property alias options: options

    Rectangle {
        anchors.fill: parent
        color: Style.pageFill
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Style.formSpacing
        spacing: Style.formSpacing

        // ---- rooms -------------------------------------------------------
        ColumnLayout {
            // Long captions and warnings on the right never squeeze the
            // lists and their buttons.
            Layout.minimumWidth: Style.sideColumnWidth
            Layout.preferredWidth: Style.sideColumnWidth
            Layout.maximumWidth: Style.sideColumnWidth
            Layout.fillHeight: true
            spacing: Style.formSpacing

            Label {
                text: "Rooms"
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            ListView {
                id: roomsList
                objectName: "roomsList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: Style.formSpacing
                boundsBehavior: Flickable.StopAtBounds
                model: typeof roomsModel !== "undefined" ? roomsModel : null
            }
            OButton2 {
                id: newRoomButton
                objectName: "newRoomButton"
                text: "New Room"
                Layout.fillWidth: true
                // Rooms and items are added from the sizes; the other tabs
                // copy the item instead.
                visible: form.tab === 0
            }
        }

        // ---- items of the room -------------------------------------------
        ColumnLayout {
            Layout.minimumWidth: Style.sideColumnWidth
            Layout.preferredWidth: Style.sideColumnWidth
            Layout.maximumWidth: Style.sideColumnWidth
            Layout.fillHeight: true
            spacing: Style.formSpacing

            Label {
                text: "Items"
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            ListView {
                id: itemsList
                objectName: "itemsList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: Style.formSpacing
                boundsBehavior: Flickable.StopAtBounds
                model: typeof roomItemsModel !== "undefined" ? roomItemsModel : null
            }
            OButton2 {
                id: newItemButton
                objectName: "newItemButton"
                text: "New Item"
                Layout.fillWidth: true
                visible: form.tab === 0
                enabled: form.hasRooms
            }
            OButton2 {
                id: copyAllButton
                objectName: "copyAllButton"
                text: "Copy to All"
                Layout.fillWidth: true
                visible: form.tab !== 0
                enabled: form.copyAllEnabled
            }
            OButton2 {
                id: copyRoomButton
                objectName: "copyRoomButton"
                text: "Copy to Room"
                Layout.fillWidth: true
                visible: form.tab !== 0
                enabled: form.copyRoomEnabled
            }
        }

        // ---- the item ----------------------------------------------------
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Style.formSpacing

            RowLayout {
                id: tabRow
                Layout.fillWidth: true
                visible: form.hasRooms
                spacing: 0
                OTabButton {
                    id: sizesTab
                    objectName: "sizesTab"
                    text: "Sizes"
                    selected: form.tab === 0
                }
                OTabButton {
                    id: productTab
                    objectName: "productTab"
                    text: "Product"
                    selected: form.tab === 1
                }
                OTabButton {
                    id: extrasTab
                    objectName: "extrasTab"
                    text: "Extras"
                    selected: form.tab === 2
                }
                Item { Layout.fillWidth: true }
                Button {
                    id: warningsButton
                    objectName: "warningsButton"
                    visible: form.warningCount > 0
                    flat: true
                    hoverEnabled: true
                    Accessible.name: "Warnings: " + form.warningText
                    Accessible.description: form.warningText
                    ToolTip.visible: hovered || pressed
                    ToolTip.text: form.warningText
                    contentItem: Text {
                        text: Style.fa_warning + " " + form.warningCount
                        font.family: Style.iconFont
                        font.pixelSize: Style.largeSize
                        color: form.warningFail ? Style.textRed : Style.orange
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }

            RowLayout {
                id: topRow
                Layout.fillWidth: true
                visible: form.hasItem
                spacing: Style.formSpacing
                Button {
                    id: captionButton
                    objectName: "captionButton"
                    flat: true
                    text: form.captionText
                    Accessible.name: "Room " + form.captionText
                    font.bold: true
                    font.pixelSize: Style.largeSize
                    // A long room name gives way (cut off at its end) to the
                    // VAT warning and the buttons.
                    Layout.fillWidth: true
                    // Whole pixels: the layout rounds down, which would cut
                    // off a caption that fits.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: Style.buttonWidth
                    contentItem: Text {
                        text: captionButton.text
                        font: captionButton.font
                        color: Style.textBlack
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                IconButton {
                    id: renameButton
                    objectName: "renameRoomButton"
                    text: Style.fa_pencil
                    label: "Edit room name"
                    info: "Edit room name"
                    btnColour: Style.editColour
                }
                Label {
                    objectName: "vatWarning"
                    visible: form.vatWarningText !== ""
                    text: form.vatWarningText
                    color: Style.textRed
                    font.family: Style.iconFont
                    // Its two lines as they are; the caption gives way first.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    Layout.minimumWidth: form.vatWarningWidth
                    wrapMode: Text.Wrap
                }
                Item {
                    Layout.fillWidth: true
                }
                OButton2 {
                    id: newExtraButton
                    objectName: "newExtraButton"
                    text: "New Extra"
                    visible: form.tab === 2 && form.newExtraShown
                }
                OButton2 {
                    id: multipleButton
                    objectName: "multipleButton"
                    text: "Multiple"
                    visible: form.tab !== 2
                }
                OButton2 {
                    id: removeButton
                    objectName: "removeItemButton"
                    text: "Remove Item"
                }
            }

            StackLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: form.tab
                visible: form.hasItem

                // ---- Sizes ---------------------------------------------
                Flickable {
                    id: sizesFlick
                    objectName: "sizesPage"
                    clip: true
                    contentWidth: width
                    contentHeight: sizesColumn.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    ColumnLayout {
                        id: sizesColumn
                        width: sizesFlick.width
                        spacing: Style.formSpacing

                        Flow {
                            Layout.fillWidth: true
                            spacing: Style.pageMargin

                            // Each size on a row of its own: a paste button that is
                            // not shown takes no cell, which would move the next
                            // label up beside this field.
                            GridLayout {
                                columns: 3
                                columnSpacing: Style.formSpacing
                                rowSpacing: Style.formSpacing

                                Label { text: form.widthLabelText; Layout.row: 0; Layout.column: 0 }
                                OTextField {
                                    id: widthField
                                    objectName: "widthField"
                                    Layout.row: 0
                                    Layout.column: 1
                                    Accessible.name: form.widthLabelText
                                    Layout.preferredWidth: Style.sizeFieldWidth
                                    inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                                }
                                IconToolButton {
                                    id: pasteWidthButton
                                    objectName: "pasteWidthButton"
                                    Layout.row: 0
                                    Layout.column: 2
                                    text: Style.fa_paste
                                    label: "Paste width"
                                    toolTipText: Style.pasteText
                                    visible: form.pasteShown
                                }

                                Label { text: "Drop"; Layout.row: 1; Layout.column: 0 }
                                OTextField {
                                    id: dropField
                                    objectName: "dropField"
                                    Layout.row: 1
                                    Layout.column: 1
                                    Accessible.name: "Drop"
                                    Layout.preferredWidth: Style.sizeFieldWidth
                                    inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                                }
                                IconToolButton {
                                    id: pasteDropButton
                                    objectName: "pasteDropButton"
                                    Layout.row: 1
                                    Layout.column: 2
                                    text: Style.fa_paste
                                    label: "Paste drop"
                                    toolTipText: Style.pasteText
                                    visible: form.pasteShown
                                }

                                Label { text: "Fixing Height"; Layout.row: 2; Layout.column: 0 }
                                OTextField {
                                    id: fixHeightField
                                    objectName: "fixHeightField"
                                    Layout.row: 2
                                    Layout.column: 1
                                    Accessible.name: "Fixing Height"
                                    Layout.preferredWidth: Style.sizeFieldWidth
                                    inputMethodHints: Qt.ImhPreferNumbers | Qt.ImhNoPredictiveText
                                }
                            }

                            GridLayout {
                                columns: 2
                                columnSpacing: Style.formSpacing
                                rowSpacing: Style.formSpacing

                                Label { text: "Controls" }
                                OComboBox {
                                    id: controlsCombo
                                    // A user's choice since the item was shown.
                                    property bool chosen: false
                                    objectName: "controlsCombo"
                                    Accessible.name: "Controls"
                                    Layout.preferredWidth: Style.formComboWidth
                                    level: -2
                                    cbmodel: typeof controlsCBModel !== "undefined" ? controlsCBModel : null
                                }
                                Label { text: "Fixing" }
                                OComboBox {
                                    id: fixingCombo
                                    // A user's choice since the item was shown.
                                    property bool chosen: false
                                    objectName: "fixingCombo"
                                    Accessible.name: "Fixing"
                                    Layout.preferredWidth: Style.formComboWidth
                                    level: -2
                                    cbmodel: typeof fixtypeCBModel !== "undefined" ? fixtypeCBModel : null
                                }
                                Label { text: "Measure Type" }
                                OComboBox {
                                    id: measureCombo
                                    // A user's choice since the item was shown.
                                    property bool chosen: false
                                    objectName: "measureCombo"
                                    Accessible.name: "Measure Type"
                                    Layout.preferredWidth: Style.formComboWidth
                                    level: -2
                                    cbmodel: typeof measureTypeCBModel !== "undefined" ? measureTypeCBModel : null
                                }
                            }
                        }

                        RowLayout {
                            spacing: Style.pageMargin
                            CheckBox {
                                id: inchesCheck
                                objectName: "inchesCheck"
                                text: "Inches Mode"
                                Accessible.name: text
                            }
                            CheckBox {
                                id: jobInchesCheck
                                objectName: "jobInchesCheck"
                                text: "On Worksheet as inches "
                                Accessible.name: "On Worksheet as inches"
                                visible: form.jobInchesShown
                            }
                        }

                        Label { text: "Notes" }
                        OTextArea2 {
                            id: notesArea
                            objectName: "notesArea"
                            Layout.fillWidth: true
                            Layout.preferredHeight: Style.notesHeight
                            textarea.placeholderText: "Notes"
                            // Tab leaves the notes (it would type a tab into
                            // them): to their quote box, or round to the
                            // first field while there is none.
                            nextTab: form.notesIncShown ? notesIncCheck : widthField
                            textarea.background: Rectangle {
                                color: Style.fieldFill
                                border.color: notesArea.textarea.activeFocus ? Style.orange : Style.tabBorder
                            }
                        }
                        CheckBox {
                            id: notesIncCheck
                            objectName: "notesIncCheck"
                            text: "Also include in customer quote"
                            Accessible.name: text
                            visible: form.notesIncShown
                        }

                        // The advertisement panel in its narrow form; it takes
                        // no room while there is none to show.
                        PageLoader {
                            id: advertisement
                            objectName: "captureAdvertisement"
                            page: "comps/Advertisement.qml"
                            active: true
                            Layout.fillWidth: true
                            Layout.preferredHeight: pageAvailable && item && !item.empty ? Style.advertHeight : 0
                            onLoaded: {
                                if (!pageAvailable)
                                    return
                                item.fat = false
                                item.fillMode = Image.PreserveAspectFit
                                item.horizontalAlignment = Image.AlignLeft
                            }
                        }
                    }
                }

                // ---- Product -------------------------------------------
                Flickable {
                    id: productFlick
                    objectName: "productPage"
                    clip: true
                    contentWidth: width
                    contentHeight: productGrid.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                    GridLayout {
                        id: productGrid
                        width: productFlick.width
                        columns: 3
                        columnSpacing: Style.formSpacing
                        rowSpacing: Style.formSpacing

                        Label { text: "Catalogue"; visible: form.catalogueShown }
                        OComboBox {
                            id: catalogueCombo
                            // A user's choice since the item was shown.
                            property bool chosen: false
                            objectName: "catalogueCombo"
                            Accessible.name: "Catalogue"
                            visible: form.catalogueShown
                            // The selection's combos take the room there is,
                            // so long catalogue names show whole.
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: -2
                        }
                        Item { width: 1; height: 1; visible: form.catalogueShown }

                        Label { text: "Product" }
                        OComboBox {
                            id: productCombo
                            // A user's choice since the item was shown.
                            property bool chosen: false
                            objectName: "productCombo"
                            Accessible.name: "Product"
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: 0
                            newItemLabel: "Product"
                            cbmodel: typeof productCBModel !== "undefined" ? productCBModel : null
                        }
                        Item { width: 1; height: 1 }

                        Label { text: Style.supplierLabel }
                        OComboBox {
                            id: supplierCombo
                            // A user's choice since the item was shown.
                            property bool chosen: false
                            objectName: "supplierCombo"
                            Accessible.name: Style.supplierLabel
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: 1
                            newItemLabel: Style.supplierLabel
                            cbmodel: typeof supplierCBModel !== "undefined" ? supplierCBModel : null
                        }
                        Item { width: 1; height: 1 }

                        Label {
                            objectName: "supplierNotes"
                            Layout.columnSpan: 3
                            Layout.fillWidth: true
                            visible: form.supplierNotesText !== ""
                            text: form.supplierNotesText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.italic: true
                            color: Style.optionNotesColour
                        }

                        Label { text: "Range" }
                        OComboBox {
                            id: rangeCombo
                            // A user's choice since the item was shown.
                            property bool chosen: false
                            objectName: "rangeCombo"
                            Accessible.name: "Range"
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: 2
                            newItemLabel: "Range"
                            cbmodel: typeof rangeCBModel !== "undefined" ? rangeCBModel : null
                        }
                        Item { width: 1; height: 1 }

                        Label { text: "Colour" }
                        OComboBox {
                            id: colourCombo
                            // A user's choice since the item was shown.
                            property bool chosen: false
                            objectName: "colourCombo"
                            Accessible.name: "Colour"
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: 3
                            newItemLabel: "Colour"
                            cbmodel: typeof colourCBModel !== "undefined" ? colourCBModel : null
                        }
                        Item { width: 1; height: 1 }

                        Label { text: "Price Band" }
                        OComboBox {
                            id: bandCombo
                            objectName: "bandCombo"
                            Accessible.name: "Price Band"
                            Layout.preferredWidth: Style.formComboWidth
                            Layout.fillWidth: true
                            level: -2
                            cbmodel: typeof bandCBModel !== "undefined" ? bandCBModel : null
                        }
                        // Always in its cell (a hidden item gives up its cell
                        // and the rows below would shift); empty when the
                        // range's own band prices the item.
                        Label {
                            objectName: "originalBand"
                            Layout.fillWidth: true
                            text: form.originalBandShown ? "Original Band: " + form.originalBandText : ""
                            textFormat: Text.PlainText
                        }

                        Label { text: "Item Price" }
                        RowLayout {
                            spacing: Style.formSpacing
                            Button {
                                id: priceButton
                                objectName: "itemPriceButton"
                                Accessible.name: "Item Price " + form.priceText
                                Layout.preferredWidth: Style.sizeFieldWidth
                                flat: true
                                contentItem: Text {
                                    text: form.priceText
                                    color: form.priceManual ? Style.manualPriceColour : Style.textBlack
                                    font.pixelSize: Style.textSize
                                    font.bold: true
                                    horizontalAlignment: Text.AlignRight
                                    verticalAlignment: Text.AlignVCenter
                                }
                                background: Rectangle {
                                    implicitHeight: Style.buttonHeight
                                    color: Style.fieldFill
                                    border.color: priceButton.activeFocus ? Style.orange : Style.tabBorder
                                }
                            }
                            OButton2 {
                                id: calculatorButton
                                objectName: "calculatorButton"
                                text: Style.fa_calculator
                                font.family: Style.iconFont
                                font.pixelSize: Style.iconSize
                                implicitWidth: Style.buttonHeight
                                Accessible.name: "Price calculator"
                                enabled: form.calculatorEnabled
                            }
                            HelpButton {
                                objectName: "calculatorHelp"
                                info: form.calculatorHelp
                            }
                        }
                        Item { width: 1; height: 1 }

                        Label { text: "Total"; visible: form.totalShown }
                        Label {
                            objectName: "totalPrice"
                            visible: form.totalShown
                            text: form.totalText
                            font.bold: true
                        }
                        Item { width: 1; height: 1; visible: form.totalShown }

                        Label {
                            text: "Warnings"
                            visible: form.warningText !== ""
                            Layout.alignment: Qt.AlignTop
                        }
                        Label {
                            objectName: "warningsText"
                            Layout.columnSpan: 2
                            Layout.fillWidth: true
                            visible: form.warningText !== ""
                            text: form.warningText
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: form.warningFail ? Style.textRed : Style.textBlack
                        }
                    }
                }

                // ---- Extras --------------------------------------------
                Options {
                    id: options
                    objectName: "optionsArea"
                }
            }
        }
    }
}
