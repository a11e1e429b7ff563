.pragma library

// Rules of the orders list page: what each list, row, menu and dialog
// shows for an order in a given state, how the results of the cloud jobs
// are read, and the address of the map search. The page only binds to
// these.

// States of the order files (the folders they lie in).
var Received = 1
var InProgress = 2
var ForPosting = 3
var Posted = 4
var ForTransfer = 5
var Backup = 7

// ---- top row and columns ---------------------------------------------------

function sortButtonText(oldestFirst) {
    return oldestFirst ? "Oldest " : "Newest "
}

// Columns stand side by side; each is at least the smaller of 256 pixels
// and the page's width, so a narrow window scrolls them sideways instead
// of squeezing them.
var minColumnWidth = 256

function columnWidth(pageWidth, columns) {
    var least = Math.min(minColumnWidth, pageWidth)
    if (columns <= 0)
        return least
    return Math.max(least, Math.floor(pageWidth / columns))
}

function columnCount(showBackup) {
    return showBackup ? 5 : 4
}

// The heading of the sent list: with the filter it reads as "Sent To:"
// followed by the filter's choice.
function sentHeading(filterShown) {
    return filterShown ? "Sent To:" : "Sent"
}

var postedFilters = ["All", "Supplier", "Other User"]

// ---- day headings and rows ---------------------------------------------------

// A list's rows are grouped under their day heading; today's heading stands
// out. Both texts come from the saved-order collection, in one form.
function isTodayHeading(heading, today) {
    return String(heading) !== "" && String(heading) === String(today)
}

// The label of a row: the customer's address (its lines joined by ",",
// shown with a space after each), or the order ID while the order has none.
function rowLabel(custAddr, orderID) {
    var a = String(custAddr === undefined || custAddr === null ? "" : custAddr)
    return a.trim() !== "" ? a.replace(/,(?=\S)/g, ", ") : String(orderID)
}

// Which colour a row's label takes: "supplier", "grey", "paid", "fitting"
// or "normal". Theme 1 marks the sent orders that went to a supplier
// system; otherwise paid-in-full orders and fitting visits stand out.
function rowColourRole(theme, state, supplierRcpt, pif, fitting) {
    if (theme === 1 && state > ForPosting)
        return String(supplierRcpt || "") !== "" ? "supplier" : "grey"
    if (pif)
        return "paid"
    return fitting ? "fitting" : "normal"
}

// In theme 0 a confirmed order that is not a fitting is underlined.
function rowUnderlined(theme, confirmed, fitting) {
    return theme === 0 && !!confirmed && !fitting
}

// The information popup opens beside the pointer: to its left for the
// lists right of the inbox (for in progress not closer than 10 pixels to
// the page's left edge), to its right for the inbox; and it is moved up
// so that it stays inside the page.
function popupX(state, pointerX, popupWidth) {
    if (state > Received) {
        var x = pointerX - popupWidth
        return state === InProgress ? Math.max(10, x) : x
    }
    return pointerX
}

function popupY(pointerY, popupHeight, pageHeight) {
    var y = pointerY
    if (y + popupHeight > pageHeight)
        y = pageHeight - popupHeight
    return Math.max(0, y)
}

// ---- row menu ------------------------------------------------------------------

function openItemText(state, confirmed, fitting) {
    if (state === Backup)
        return confirmed ? "Restore Confirmed Order" : "Restore Quote"
    if (state === Posted)
        return "Re-open"
    if (fitting && state !== InProgress)
        return "Open - Fitting "
    return confirmed ? "Open Confirmed Order" : "Open Quote"
}

function viewItemText(confirmed, pif) {
    if (pif)
        return "View Receipt"
    return confirmed ? "View Confirmed Order" : "View Quote"
}

// Which items the row menu offers for an order. A paid-in-full sent order
// is finished and cannot be re-opened; only a working copy can be handed
// to another user; a backup is never deleted from here (it is what is left
// of a deleted order); only a sent order can be sent again.
function menuItems(state, pif) {
    return {
        open: !(state === Posted && pif),
        copy: true,
        viewDocument: true,
        viewWorksheet: true,
        transfer: state === InProgress,
        map: true,
        remove: state !== Backup,
        resend: state === Posted
    }
}

// The reader that rebuilds the list an order of a state is shown in.
function readerOf(state) {
    switch (state) {
    case Received:
        return "getReceived"
    case InProgress:
        return "getInProgress"
    case ForPosting:
    case ForTransfer:
        return "getToPost"
    case Posted:
        return "getPosted"
    case Backup:
        return "getBackup"
    }
    return ""
}

// The names of the states in the page's messages.
function stateName(state) {
    switch (state) {
    case Received:
        return "the Inbox"
    case InProgress:
        return "In Progress"
    case ForPosting:
    case ForTransfer:
        return "the Queue"
    case Posted:
        return "Sent"
    case Backup:
        return "Backup"
    }
    return "the orders"
}

// Said when the order a menu was opened for has moved or gone meanwhile.
function goneText(orderID, state) {
    return "Order " + orderID + " is no longer in " + stateName(state) + "."
}

// Re-opening a sent order or restoring a backup asks first. While the
// order is tracked in the cloud (or re-opening is switched off) the user
// must wait 15 seconds before confirming.
function reopenWarning(saveInS3, reopenSent) {
    if (saveInS3 || !reopenSent)
        return {
            delay: 15,
            text: "WARNING!!!\nChanges to sent orders should be done in Vela Track or you will overwrite/lose Vela Track changes or cards.\nYou should use copy and open instead.\n\n Continue to re-open?"
        }
    return {
        delay: 0,
        text: "WARNING!!!\nTo prevent different versions of the same order, which risks data loss,\nYou should use copy and open instead.\n\n Continue to re-open?"
    }
}

// "" when a sent order may be sent again, else why not.
function resendRefusal(reopenSent, saveInS3) {
    if (saveInS3)
        return "You cannot re-send orders to Vela Track as it can overwrite changes made in Vela Track."
    if (!reopenSent)
        return "Sent orders cannot be re-sent on this device: re-opening sent orders is switched off in its settings."
    return ""
}

// The map search of an order's address: the lines after the first (the
// customer's name), joined by ",". Only the address text goes into the
// query, percent-encoded, and only on a web address of the https kind; any
// other base falls back to the default.
var defaultMapBase = "https://www.google.com/maps/search/?api=1&query="

function mapUrl(base, custAddress) {
    var lines = String(custAddress || "").split(/\r?\n/)
    var parts = []
    for (var i = 1; i < lines.length; ++i) {
        var line = lines[i].trim()
        if (line !== "")
            parts.push(line)
    }
    if (parts.length === 0)
        return ""
    var b = String(base || "").trim()
    if (!/^https:\/\/[^\s\/?#]+[^\s]*$/i.test(b))
        b = defaultMapBase
    return b + encodeURIComponent(parts.join(","))
}

// ---- results of the cloud jobs ------------------------------------------------

// What the page makes of a result text: the text to show (a success
// message shows nothing), whether it is an account error (which ends the
// work at once) and whether it is a mail failure (which opens the e-mail
// dialog).
function resultOf(text) {
    var t = String(text === undefined || text === null ? "" : text)
    return {
        shown: t.indexOf("ucces") >= 0 ? "" : t,
        accountError: t.indexOf("ccount") > 0,
        mailFailure: t.indexOf("mail") >= 0
    }
}

// A mail failure is either "ID|check|message" (the order to send again,
// the e-mail check result, the text) or a plain text about the open order.
// The text shown always names the order. A plain text saying the service
// refused an address asks for the address to be checked (check 1); any
// other plain text leaves the check as it was (-1).
function mailFailure(text, openOrderID) {
    var t = String(text === undefined || text === null ? "" : text)
    var parts = t.split("|")
    var id, check, message
    if (parts.length > 2) {
        id = parts[0].trim()
        var n = parseInt(parts[1], 10)
        check = isNaN(n) ? 0 : n
        message = parts.slice(2).join("|")
    } else {
        id = String(openOrderID || "")
        check = /invalid email address|check all emails/i.test(t) ? 1 : -1
        message = t
    }
    if (id !== "" && message.indexOf(id) < 0)
        message = message + " (order " + id + ")"
    return { orderID: id, check: check, message: message }
}

// ---- e-mail dialog ---------------------------------------------------------------

// An order file's flag, stored as a boolean or as its text ("false" is
// not set), read as the posting reads it.
function isSet(flag) {
    return flag === true || String(flag).toLowerCase() === "true"
}

// "Send the Order", "Resend the Receipt"...: the kind by the order's
// labels (settings orderR_s, order_s, orderQ_s). `pif` is the order's
// paid-in-full flag as stored.
function emailHeading(resending, confirmed, pif, labels) {
    var l = labels || {}
    var kind
    if (confirmed)
        kind = isSet(pif) ? (l.receipt || "Receipt") : (l.order || "Order")
    else
        kind = l.quote || "Quote"
    return (resending ? "Resend the " : "Send the ") + kind
}

// The order the dialog is about: the first line of the address, with the
// second after ", " when there is one, or the order ID.
function emailInfoLine(custAddress, orderID) {
    var lines = String(custAddress || "").split(/\r?\n/)
    var first = lines.length > 0 ? lines[0].trim() : ""
    var second = lines.length > 1 ? lines[1].trim() : ""
    if (first === "" && second === "")
        return String(orderID || "")
    if (first === "")
        return second
    return second !== "" ? first + ", " + second : first
}

function normalisedEmail(text) {
    return String(text || "").trim().toLowerCase()
}

// ---- transfer dialog -------------------------------------------------------------

// A transfer to oneself lands in the own inbox, which is read again then.
function transferReachesInbox(state, targetUid, ownUid) {
    return state !== Received && String(targetUid) !== "" && String(targetUid) === String(ownUid)
}
