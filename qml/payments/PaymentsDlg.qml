import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/qml"
import "../comps"
import "payments.js" as P
import "../comps/dialogbuttons.js" as Buttons

// The payments taken for the open order, edited row by row. The rows are
// written back into the order when the dialog closes.
Dialog {
    id: dlg
    objectName: "paymentsDialog"
    modal: true
    // The keyboard moves into the dialog, and into each question and
    // calendar it opens, with it: Tab walks its rows, Escape closes it.
    focus: true
    title: "Payments for " + (order ? order.orderID : "")
    standardButtons: Dialog.Close
    width: 640
    height: 460

    property var order: typeof _myOrder !== "undefined" ? _myOrder : null
    property var methods: order ? order.paymentTypes() : []
    property bool loaded: false

    readonly property real paid: {
        var all = []
        for (var i = 0; i < rows.count; ++i)
            all.push(rows.get(i))
        return P.totalPaid(all)
    }
    readonly property real balance: order ? P.balance(order.partsPrice, order.fittingCost, order.discount, paid) : 0

    ListModel { id: rows }

    Component.onCompleted: Buttons.nameStandardButtons(dlg, "payments")

    function load() {
        rows.clear()
        var entries = P.sortedEntries(order && order.json.payments ? order.json.payments : [])
        for (var i = 0; i < entries.length; ++i) {
            var e = entries[i]
            rows.append({ a: String(e.a), d: e.d ? String(e.d) : "", m: e.m ? String(e.m) : "", n: e.n ? String(e.n) : "" })
        }
        loaded = true
    }

    function addRow(amount) {
        rows.append({ a: P.amountText(amount), d: Qt.formatDateTime(new Date(), "yyyy-MM-ddThh:mm:ss.zzz"), m: methods.length ? methods[0] : "", n: "" })
    }

    function save() {
        if (!order || !loaded)
            return
        order.saveJson("payments", null)
        var keep = []
        for (var i = 0; i < rows.count; ++i)
            keep.push(rows.get(i))
        keep = P.rowsToSave(keep)
        for (var j = 0; j < keep.length; ++j) {
            var entry = { a: P.amountText(keep[j].a) }
            if (keep[j].d !== "") entry.d = keep[j].d
            if (keep[j].m !== "") entry.m = keep[j].m
            if (keep[j].n !== "") entry.n = keep[j].n
            order.updatePayment(j, entry)
        }
    }

    // Loaded at every showing: the open order may have changed since.
    onAboutToShow: load()
    onAboutToHide: save()

    ColumnLayout {
        anchors.fill: parent
        spacing: 6

        RowLayout {
            Label { objectName: "totalPaid"; text: "Total Paid: " + P.amountText(dlg.paid) }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "balance"
                text: "Balance: " + P.amountText(dlg.balance)
                color: dlg.balance < 0 ? "red" : palette.text
            }
        }

        RowLayout {
            Label { text: "Date"; Layout.preferredWidth: 110 }
            Label { text: "Amount"; Layout.preferredWidth: 100; horizontalAlignment: Text.AlignRight }
            // Set in by the fields' own text margin, so each heading stands
            // over its text rather than against the one before.
            Label { text: "Method"; Layout.preferredWidth: 150; leftPadding: 12 }
            Label { text: "Notes"; Layout.fillWidth: true; leftPadding: 12 }
        }

        ListView {
            id: table
            objectName: "paymentRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: rows
            delegate: RowLayout {
                width: table.width
                Button {
                    objectName: "dateButton"
                    Accessible.name: "Payment date"
                    Layout.preferredWidth: 110
                    text: d !== "" ? Qt.formatDate(new Date(d), "dd/MM/yy") : ""
                    onClicked: calendar.openFor(index, d !== "" ? new Date(d) : new Date())
                }
                TextField {
                    objectName: "amountField"
                    Accessible.name: "Payment amount"
                    Layout.preferredWidth: 100
                    horizontalAlignment: Text.AlignRight
                    text: a
                    validator: FigureValidator { bottom: -10000; top: 10000; decimals: 2 }
                    onEditingFinished: rows.setProperty(index, "a", text)
                }
                ComboBox {
                    objectName: "methodCombo"
                    Accessible.name: "Payment method"
                    Layout.preferredWidth: 150
                    model: dlg.methods
                    currentIndex: Math.max(0, dlg.methods.indexOf(m))
                    onActivated: rows.setProperty(index, "m", dlg.methods[currentIndex])
                }
                TextField {
                    objectName: "notesField"
                    Accessible.name: "Payment notes"
                    Layout.fillWidth: true
                    text: n
                    onEditingFinished: rows.setProperty(index, "n", text)
                }
                Button {
                    objectName: "removeButton"
                    Accessible.name: "Remove payment"
                    text: "X"
                    onClicked: { confirmRemove.row = index; confirmRemove.open() }
                }
            }
        }

        RowLayout {
            Button { objectName: "partPayment"; text: "Part Payment"; Accessible.name: text; onClicked: dlg.addRow(0) }
            Button {
                id: shareButton
                objectName: "shareButton"
                text: "%"
                Accessible.name: "Pay a share of the balance"
                visible: P.remains(dlg.balance)
                // Under the button, where a key press on it is as well as a click.
                onClicked: shareMenu.popup(shareButton, 0, shareButton.height)
                Menu {
                    id: shareMenu
                    objectName: "shareMenu"
                    Repeater {
                        model: [50, 20, 25, 33.33]
                        MenuItem { objectName: "share" + index; text: modelData + "%"; Accessible.name: "Pay " + text; onTriggered: dlg.addRow(P.share(dlg.balance, modelData)) }
                    }
                }
            }
            Button {
                objectName: "payBalance"
                text: "Pay Balance"
                Accessible.name: text
                visible: P.remains(dlg.balance)
                onClicked: dlg.addRow(dlg.balance)
            }
        }
    }

    Dialog {
        id: confirmRemove
        objectName: "removePaymentDialog"
        property int row: -1
        anchors.centerIn: parent
        modal: true
        focus: true
        standardButtons: Dialog.Yes | Dialog.No
        Component.onCompleted: Buttons.nameStandardButtons(confirmRemove, "removePayment")
        Label { text: "<b>Remove this payment?"; textFormat: Text.StyledText }
        onAccepted: if (row >= 0 && row < rows.count) rows.remove(row)
    }

    // A month of days to pick a payment date from, opening on the row's
    // month with its day selected.
    Popup {
        id: calendar
        objectName: "calendarPopup"
        property int row: -1
        modal: true
        focus: true
        anchors.centerIn: parent
        function openFor(r, when) {
            row = r
            picker.selectedDate = when
            picker.showDate(when)
            open()
        }
        OCalendar {
            id: picker
            objectName: "paymentCalendar"
            onClicked: {
                rows.setProperty(calendar.row, "d", Qt.formatDateTime(date, "yyyy-MM-ddThh:mm:ss.zzz"))
                calendar.close()
            }
        }
    }
}
