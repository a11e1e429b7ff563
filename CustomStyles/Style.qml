pragma Singleton
import QtQuick 2.15

// The colours, sizes and texts that every screen shares. Screens and
// controls take their values from here instead of repeating literals.
QtObject {
    // Account e-mail fields: the window publishes the one e-mail rule of the
    // application as `emailRegex`; without it (a bare test engine) the
    // validator accepts any text.
    readonly property RegularExpressionValidator emailval: RegularExpressionValidator {
        regularExpression: typeof emailRegex !== "undefined" ? emailRegex : /.*/
    }
    // E-mail characters only, and nothing remembered by the keyboard; the
    // fields also set EnterKey.type to Qt.EnterKeyDone.
    readonly property int emailhints: Qt.ImhEmailCharactersOnly | Qt.ImhSensitiveData

    // "No column selected" for the table header buttons.
    readonly property int selCol1: -1

    readonly property int textSize: 16
    readonly property int textHeight: 16
    readonly property int textSizePlus: 17
    readonly property int largeSize: 18

    readonly property color darkGrey: "#404142"
    readonly property color darkishGrey: "#707172"
    readonly property color lightGrey: "#EFEFEF"
    readonly property color veryLightGrey: "#EFEFEF"
    readonly property color midGrey: "#939598"
    readonly property color orange: "#FDB72E"
    readonly property color purple: "#5E113D"
    readonly property color midyellow: "#FFD117"
    readonly property color textColor: midyellow
    readonly property color darkBase: darkGrey
    readonly property color todaycolor: orange
    readonly property color fittingClr: "darkred"
    // Orders paid in full.
    readonly property color paidClr: "darkgreen"
    readonly property color darkRed: "darkred"
    readonly property color notafitting: "#0038ff"
    readonly property color textBlack: "black"
    readonly property color textRed: "red"
    // A confirmation, and a task that went well.
    readonly property color textBlue: "blue"
    readonly property color successColour: "green"

    // Shown as rich text: the stored value is an HTML entity.
    readonly property string currency: typeof localSettings !== "undefined"
                                       ? String(localSettings.value("crncy", "&pound;")) : "&pound;"
    readonly property int theme: 0
    readonly property string apptitle: "Vela"
    readonly property color toolbarbg: darkGrey
    readonly property color otoolBtnTxtClr: textColor
    readonly property string supplierLabel: "Ranges"

    readonly property string settingInstruct: "Enter your Vela account email and User ID then press Check for new data...\nYour account and data must first be uploaded using Vela Setup on a PC or Mac"
    readonly property string settingResult: "You must enter a valid Vela account email and user ID assigned using Vela Setup on a PC or Mac"
    readonly property string settingLbl1: "Your User ID created using Vela Setup (not your password)"

    // Glyphs of the icon font (the 4.7 glyph set).
    readonly property string fa_pencil: "\uf044"
    readonly property string fa_search: "\uf002"
    readonly property string fa_question: "\uf059"
    readonly property string fa_plus: "\uf067"
    readonly property string fa_minus: "\uf068"
    readonly property string fa_close: "\uf00d"
    readonly property string fa_angleDown: "\uf107"
    readonly property string fa_angleUp: "\uf106"
    readonly property string fa_bars: "\uf0c9"
    readonly property string fa_check: "\uf00c"
    readonly property string fa_refresh: "\uf021"

    // The family of the icon font in the resources ("qrc:/res/
    // fontawesome-webfont.ttf"), which QmlEngineSetup loads before any page.
    readonly property string iconFont: "FontAwesome"

    // Windows, macOS and desktop Linux are driven by mouse and keyboard;
    // other platforms are taken to be touch screens.
    readonly property bool touchScreen: ["windows", "osx", "linux", "unix"].indexOf(Qt.platform.os) < 0

    // Standard button and tool-tip texts.
    readonly property string yesText: "Yes"
    readonly property string noText: "No"
    readonly property string okText: "Ok"
    readonly property string cancelText: "Cancel"
    readonly property string printText: "Open for printing"
    readonly property string addTip: "Add..."
    readonly property string removeTip: "Remove..."
    readonly property string editTip: "Edit..."
    readonly property string addTitle: "Add "
    readonly property string helpName: "Help"
    readonly property string searchName: "Search"
    readonly property string cutText: "Cut"
    readonly property string copyText: "Copy"
    readonly property string pasteText: "Paste"
    readonly property string selectAllText: "Select all"

    // Shared geometry.
    readonly property int buttonRadius: 4
    readonly property int tileRadius: 10
    readonly property int iconSize: 20
    readonly property int toolButtonSize: 30
    readonly property int buttonHeight: 40
    readonly property int rowHeight: 30
    readonly property real disabledOpacity: 0.3
    readonly property int toolBarIconGap: 6
    readonly property int questionWidth: 300
    readonly property int delayedDialogWidth: 380
    readonly property int tipWidth: 400
    readonly property int secondMs: 1000
    // The print button's distance from the top of a document view.
    readonly property int printButtonTop: 50
    readonly property int pageMargin: 20
    // Dialogs that open below the toolbar stand this far from the top.
    readonly property int dialogTop: 60
    readonly property int newItemWidth: 350
    // A dialog's own title where the stock one would cut it off.
    readonly property int dialogTitleSize: 20
    readonly property int dialogTitleTop: 18
    readonly property int dialogTitleSide: 24
    readonly property int logsDialogWidth: 560
    readonly property int buttonWidth: 100
    readonly property int headerWidth: 100
    readonly property int iconRowSpacing: 4
    readonly property int iconRowHeight: 26
    readonly property real iconButtonOpacity: 0.5
    readonly property int integerTop: 10000

    // Tile buttons.
    readonly property int tileSize: 100
    readonly property int tileMargin: 4
    readonly property int tileTextSize: 20
    readonly property int tileMinTextSize: 10
    readonly property int tileLabelHeight: 30

    // The combo box's search: offered above this many entries.
    readonly property int searchFrom: 8
    readonly property int searchButtonWidth: 40
    readonly property int searchButtonOffset: 70
    readonly property int searchPopupTop: 35
    readonly property int searchPopupHeight: 300
    readonly property int searchPopupGap: 70
    readonly property int searchPopupMargin: 10
    readonly property int searchRowPadding: 10
    // The base name a document loaded as HTML is given.
    readonly property string documentBaseName: "index.html"

    // Tool tips: how long they stay, and the short delays of tool buttons.
    readonly property int tipTimeout: 5000
    readonly property int touchTipTimeout: 10000
    readonly property int toolTipDelay: 100
    readonly property int editTipDelay: 500

    // Capture page, options and price entry.
    readonly property color manualPriceColour: "blue"
    readonly property color optionNotesColour: "darkblue"
    readonly property color requiredColour: "red"
    readonly property color pageFill: "white"
    readonly property int itemButtonSize: 80
    readonly property int sideColumnWidth: 132
    readonly property int formSpacing: 8
    readonly property int sizeFieldWidth: 150
    readonly property int formComboWidth: 280
    readonly property int notesHeight: 90
    readonly property int advertHeight: 100
    readonly property int descComboWidth: 365
    readonly property int priceFieldWidth: 80
    readonly property int multipleSpinWidth: 120
    readonly property int formulaWidth: 320
    readonly property int calcMaxWidth: 500
    readonly property int calcMaxHeight: 550
    readonly property int laserListWidth: 120
    readonly property int laserRowHeight: 32
    readonly property int busyMs: 500
    readonly property string fa_warning: "\uf071"
    readonly property string fa_calculator: "\uf1ec"
    readonly property string fa_paste: "\uf0ea"

    // Control colours.
    readonly property color disabledFill: "#aeaeae"
    readonly property color toolBtnFrame: "#888"
    readonly property color hoverVeil: "#aaaaaaaa"
    // Over an image button: lighter under the mouse, darker while pressed.
    readonly property color lightVeil: "#30ffffff"
    readonly property color pressVeil: "#40000000"
    readonly property color headerFill: "#33333333"
    readonly property color tabFill: "#eee"
    readonly property color tabBorder: "#ddd"
    readonly property color helpPressed: "#17a81a"
    readonly property color addColour: "darkgreen"
    readonly property color removeColour: "red"
    readonly property color editColour: "blue"
    readonly property color iconButtonColour: "green"
    readonly property color fieldFill: "white"

    // Month calendar.
    readonly property color calFrame: "#aaa"
    readonly property color calSelected: "#3778d0"
    readonly property color calSelectedText: "white"
    readonly property color calToday: "#eee"
    readonly property color calOtherMonth: "#bbb"
    readonly property color calDay: "#444"
    readonly property int calCell: 40
    readonly property int focusFrameWidth: 3
    readonly property int calButton: 35
    readonly property string calLocale: "en_GB"
}
