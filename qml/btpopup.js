.pragma library

// Rules of the laser-measure popup that are not layout: what the link's
// state allows and how it is shown. Kept apart from BtDevice.qml so that
// each can be checked as a table.
//
// The link's states: 0 idle or discovery failed, 1 scanning, 2 not
// connected, 3 connecting, 5 ready, 6 disconnecting.
var Scanning = 1
var NotConnected = 2
var Connecting = 3
var Ready = 5

// A scan already running is not started again.
function scanEnabled(state) {
    return state !== Scanning
}

function busy(state) {
    return state === Scanning || state === Connecting
}

// A listed meter is connected to or disconnected from only while the link
// is not in the middle of something else.
function rowButtonEnabled(state) {
    return state === NotConnected || state === Ready
}

function rowButtonText(state) {
    return state === Ready ? "Disconnect" : "Connect..."
}

// A connected meter's name stands out; the others are greyed.
function nameColour(state) {
    return state === Ready ? "green" : "#ccc"
}

// The log with one more line; every message the link gives is kept.
function appendLine(log, line) {
    var l = line === undefined || line === null ? "" : String(line)
    return log === "" ? l : log + "\n" + l
}
