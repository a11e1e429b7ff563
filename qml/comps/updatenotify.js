.pragma library
.import "links.js" as Links

// Rules of the release-notes popup that are not layout: which page it
// shows and under which title. The pages are published beside the
// installer, so their address is the installer store's web address, a
// setting with its default here.

var installerWebKey = "installerWebUrl_s"
var installerWebDefault = "https://vela-installer.s3.amazonaws.com/"
var announcementPage = "velamobile/announcement.html"
var releaseNotesPage = "velamobile/releasenotes.html"

// The setting "announce" arrives with the account's configuration, as a
// boolean or as its text.
function isAnnouncement(value) {
    return value === true || String(value).toLowerCase() === "true"
}

function title(announcement) {
    return announcement ? "Vela Mobile Announcement" : "Vela Mobile Release Notes"
}

function installerWebAddress(settings) {
    var v = settings ? settings.value(installerWebKey, installerWebDefault) : installerWebDefault
    var base = v === undefined || v === null || String(v).trim() === "" ? installerWebDefault : String(v).trim()
    return base.charAt(base.length - 1) === "/" ? base : base + "/"
}

// The page to show; empty when the setting names no web address, so that
// the popup never opens a local file or another scheme's handler.
function pageUrl(settings, announcement) {
    var base = installerWebAddress(settings)
    if (!Links.isWebLink(base))
        return ""
    return base + (announcement ? announcementPage : releaseNotesPage)
}

// Shown in place of the page when it could not be fetched (offline, say),
// instead of the web engine's own error page with its technical codes.
function unavailablePage(announcement) {
    var what = announcement ? "The announcement" : "The release notes"
    return "<html><body style=\"font-family: sans-serif; color: #404142; margin: 24px\">"
            + "<h3>" + what + " could not be fetched.</h3>"
            + "<p>Check the internet connection, then open " + (announcement ? "it" : "them")
            + " again with Release Notes on the Home page.</p>"
            + "</body></html>"
}
