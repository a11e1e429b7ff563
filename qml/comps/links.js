.pragma library

// Addresses handed to the system's browser. Only web addresses leave the
// application that way: a link from downloaded data, a setting or a page
// could otherwise name a local program, a file or another scheme's handler.

function isWebLink(url) {
    return /^https?:\/\/\S+$/i.test(String(url).trim())
}

// Opens a web address in the browser; false (and nothing opened) for any
// other address.
function openWebLink(url) {
    if (!isWebLink(url))
        return false
    return Qt.openUrlExternally(String(url).trim())
}

// The file URL of a local path, as the print files are handed to the
// browser: "/home/a/b.html" and "C:\a\b.html" alike.
function fileUrl(path) {
    var p = String(path)
    if (/^file:/i.test(p))
        return p
    return "file:///" + p.replace(/\\/g, "/").replace(/^\/+/, "")
}
