.pragma library
.import "links.js" as Links

// Rules of the advertisement panel that are not layout: the image source
// it shows and whether a click opens its link.

// The image arrives as Base64 text in bytes (an ArrayBuffer in QML). The
// text is ASCII: the engine's own reading of a buffer as text gives it,
// and where that is not offered each byte is one character.
function text(bytes) {
    if (bytes === undefined || bytes === null)
        return ""
    if (typeof bytes === "string")
        return bytes
    var s = String(bytes)
    if (s.indexOf("[object") !== 0)
        return s
    var a = new Uint8Array(bytes)
    var chars = []
    for (var i = 0; i < a.length; ++i)
        chars.push(String.fromCharCode(a[i]))
    return chars.join("")
}

// The panel's image: nothing while the panel is empty.
function imageSource(empty, base64) {
    if (empty)
        return ""
    var t = text(base64)
    return t === "" ? "" : "data:image/png;base64," + t
}

// Only a shown advertisement with a web link opens anything.
function opensLink(empty, link) {
    return !empty && Links.isWebLink(link)
}
