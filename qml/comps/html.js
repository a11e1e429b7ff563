.pragma library

// Texts typed by users or read from catalogue files, shown inside rich text
// of the screens' own: escaped so that their markup is shown, not run.
function escapeHtml(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;")
                       .replace(/>/g, "&gt;").replace(/"/g, "&quot;")
}
