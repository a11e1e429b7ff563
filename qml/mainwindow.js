.pragma library

// Rules of the main window that are not layout: the data-check minute,
// window geometry, the toolbar's enabling, the texts of the window's
// dialogs and the links it may open. Kept apart from main.qml so that each
// can be checked as a table.

// ---- periodic cloud work ---------------------------------------------

function minutesOf(msecsSinceEpoch) {
    return Math.round(Number(msecsSinceEpoch) / 60000)
}

// The data check runs at most once a minute; the first return to Home
// (prevSync still 0) always checks.
function dataCheckDue(prevSync, minutes) {
    return prevSync === 0 || prevSync + 1 <= minutes
}

// ---- window geometry -----------------------------------------------------

var defaultGeometry = { x: 100, y: 50, width: 1024, height: 600, visibility: 2 }
var minimumWidth = 400
var minimumHeight = 300

// Window.visibility values
var Hidden = 0
var Windowed = 2
var Minimized = 3

// Where the window opens. `stored` holds what the last close wrote (values
// as the settings give them, text or number; missing keys undefined or ""),
// `desktop` the available desktop size now and `pixelRatio` the screen's
// device pixel ratio now. A geometry saved on a desktop of another size
// would put the window off screen or oversize it, so it is not used.
function restoredGeometry(stored, desktop, pixelRatio) {
    var g = { x: defaultGeometry.x, y: defaultGeometry.y, width: defaultGeometry.width,
              height: defaultGeometry.height, visibility: defaultGeometry.visibility }
    if (!has(stored.dw) || Number(stored.dw) !== Number(desktop.width) || Number(stored.dh) !== Number(desktop.height))
        return g
    g.x = has(stored.x) ? Number(stored.x) : Math.round((Number(desktop.width) - defaultGeometry.width) / 2)
    g.y = has(stored.y) ? Number(stored.y) : Math.round((Number(desktop.height) - defaultGeometry.height) / 2)
    g.width = has(stored.w) ? Number(stored.w) : defaultGeometry.width
    g.height = has(stored.h) ? Number(stored.h) : defaultGeometry.height
    var savedRatio = has(stored.pxr) ? Number(stored.pxr) : 1
    var ratio = Number(pixelRatio) / savedRatio
    if (savedRatio > 0 && ratio > 1) {
        g.x = Math.round(g.x / ratio)
        g.y = Math.round(g.y / ratio)
        g.width = Math.round(g.width / ratio)
        g.height = Math.round(g.height / ratio)
    }
    g.width = Math.max(minimumWidth, g.width)
    g.height = Math.max(minimumHeight, g.height)
    var m = has(stored.m) ? Number(stored.m) : Windowed
    g.visibility = (m === Hidden || m === Minimized || isNaN(m)) ? Windowed : m
    return g
}

function has(v) {
    return v !== undefined && v !== null && v !== ""
}

// ---- toolbar -------------------------------------------------------------

// Whether "Complete" is enabled right after entering a state. In Capture
// it is off: after the survey the user must pass Review.
function completeEnabledOnEntry(state, itemCount) {
    switch (state) {
    case "Customer":
        return itemCount > 0
    case "Review":
    case "Complete":
        return true
    default:
        return false
    }
}

// States in which a click on an enabled "Complete" first checks for
// failing warnings.
function completeChecksWarnings(state) {
    return state === "Customer" || state === "Review"
}

// The toolbar button that shows a state as selected.
function selectedButton(state) {
    switch (state) {
    case "Home": return "Home"
    case "Customer": return "Customer"
    case "Capture": return "Survey"
    case "Review": return "Review"
    case "Complete": return "Complete"
    case "SettingsState": return "Settings"
    default: return ""
    }
}

function settingsEnabled(state) {
    return state === "Home" || state === "SettingsState"
}

function surveyEnabled(state, itemCount) {
    return itemCount > 0 || state === "Capture" || state === "Review"
}

// The footer shows which order is open on the order pages.
function footerShown(state) {
    return ["Customer", "Capture", "Review", "Complete"].indexOf(state) >= 0
}

function footerText(orderNum, orderID) {
    return has(orderNum) ? String(orderNum) : (has(orderID) ? String(orderID) : "")
}

// ---- Home ------------------------------------------------------------------

function homeColumns(pageWidth) {
    return pageWidth < 600 ? 1 : 3
}

// ---- dialogs -----------------------------------------------------------------

// A save that failed on the way to Home, the settings page or another
// order: the order stays open, so nothing typed is lost unseen.
// A posting works on the order object: an order file arriving meanwhile
// waits until it has finished.
var importHeldText = "Sending is in progress.\nThe order file opens when it has finished."

var closeSaveFailedText = "The order could not be saved, so Vela Mobile stays open.\nCheck that the data folder can be written to, then close again; closing once more leaves its latest changes unsaved."

var saveFailedText = "The order could not be saved.\nIt is still open: check that the data folder can be written to, then try again."

function newDataLabel(inStock) {
    switch (Number(inStock)) {
    case 1: return "Settings"
    case 4: return "Product"
    case 3: return "Product and Settings"
    default: return ""
    }
}

function newDataQuestion(inStock) {
    return "New " + newDataLabel(inStock) + " data is available. Download?"
}

// The outcome line of a download asked for from the new-data dialog.
function downloadOutcome(message) {
    var text = message === undefined || message === null ? "" : String(message)
    if (text.indexOf("No new") === 0)
        return { text: "Completed", success: false }
    if (text.indexOf("Success") === 0)
        return { text: "Download complete!", success: true }
    return { text: text, success: false }
}

// The version check's result [update available, update forced, message].
function updateOffer(result) {
    if (!result || result.length < 1 || result[0] !== true)
        return { show: false, forced: false, message: "", laterText: "Later" }
    var forced = result.length > 1 && result[1] === true
    return { show: true, forced: forced, message: result.length > 2 ? String(result[2]) : "",
             laterText: forced ? "Okay" : "Later" }
}

// ---- links -------------------------------------------------------------------

// The newest log's path from the order object, or an HTML text when it
// found none (which is shown as the page instead).
function isLogPath(text) {
    var t = String(text === undefined || text === null ? "" : text)
    return t.length > 0 && t.charAt(0) !== "<"
}

// Addresses of this project's own web presence, each a setting with its
// default here.
var helpDeskKey = "helpdesk_s"
var helpDeskDefault = "https://support.velamobile.app"
var newTicketPath = "/support/tickets/new"
var partnerSiteKey = "cuo_s"
var partnerSiteDefault = "https://partners.velamobile.app/"
var privacyPolicyKey = "privacyUrl_s"
var privacyPolicyDefault = "https://velamobile.app/privacy"

function setting(settings, key, fallback) {
    if (!settings)
        return fallback
    var v = settings.value(key, fallback)
    return has(v) ? String(v) : fallback
}

function helpDeskUrl(settings) {
    return setting(settings, helpDeskKey, helpDeskDefault).replace(/\/+$/, "")
}

function newTicketUrl(settings) {
    return helpDeskUrl(settings) + newTicketPath
}

function partnerSiteUrl(settings) {
    return setting(settings, partnerSiteKey, partnerSiteDefault)
}

function privacyPolicyUrl(settings) {
    return setting(settings, privacyPolicyKey, privacyPolicyDefault)
}
