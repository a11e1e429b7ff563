// Not a library: the accessible name is an attached property, reached
// only through the imports of the dialog's own file.

// The standard buttons of a dialog are made by its button box itself: they
// carry neither a name to find them by nor one of their own for screen
// readers. They are made again whenever the dialog's set of buttons
// changes, so a dialog names them again then.

// The standard buttons' values, as the dialog's enumeration gives them.
var buttons = [
    { name: "Ok", value: 0x00000400 },
    { name: "Yes", value: 0x00004000 },
    { name: "No", value: 0x00010000 },
    { name: "Close", value: 0x00200000 },
    { name: "Cancel", value: 0x00400000 }
]

// Names each standard button the dialog shows prefix + its kind
// ("selectRoomOk"); its accessible name is its text.
function nameStandardButtons(dialog, prefix) {
    for (var i = 0; i < buttons.length; ++i) {
        var b = dialog.standardButton(buttons[i].value)
        if (!b)
            continue
        b.objectName = prefix + buttons[i].name
        b.Accessible.name = b.text
    }
}
