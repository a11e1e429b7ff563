.pragma library

// Finds an object by objectName below an item, popup or dialog: through
// children and other declared objects, and into popups' content and
// dialogs' header and footer, which are not children.
function child(root, name) {
    var seen = []
    function walk(o) {
        if (!o || typeof o !== "object" || seen.indexOf(o) >= 0)
            return null
        seen.push(o)
        if (o.objectName === name)
            return o
        var lists = [o.data, o.children, o.contentData]
        for (var l = 0; l < lists.length; ++l) {
            var list = lists[l]
            if (!list)
                continue
            for (var i = 0; i < list.length; ++i) {
                var f = walk(list[i])
                if (f)
                    return f
            }
        }
        var parts = [o.contentItem, o.header, o.footer, o.popup, o.background]
        for (var p = 0; p < parts.length; ++p) {
            var g = walk(parts[p])
            if (g)
                return g
        }
        return null
    }
    return walk(root)
}
