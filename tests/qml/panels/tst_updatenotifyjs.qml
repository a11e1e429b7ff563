import QtQuick 2.15
import QtTest 1.15
import "../../../qml/comps/updatenotify.js" as U

TestCase {
    name: "UpdateNotifyJs"

    function settingsWith(value) {
        return { value: function (key, fallback) { return value === undefined ? fallback : value } }
    }

    function test_pageUrl_data() {
        return [
            { tag: "default, release notes", setting: undefined, announcement: false,
              want: "https://vela-installer.s3.amazonaws.com/velamobile/releasenotes.html" },
            { tag: "default, announcement", setting: undefined, announcement: true,
              want: "https://vela-installer.s3.amazonaws.com/velamobile/announcement.html" },
            { tag: "empty setting", setting: "  ", announcement: false,
              want: "https://vela-installer.s3.amazonaws.com/velamobile/releasenotes.html" },
            { tag: "own address without slash", setting: "https://example.org/dl", announcement: true,
              want: "https://example.org/dl/velamobile/announcement.html" },
            { tag: "file address", setting: "file:///tmp", announcement: false, want: "" },
            { tag: "no scheme", setting: "example.org", announcement: false, want: "" }
        ]
    }
    function test_pageUrl(d) {
        compare(U.pageUrl(settingsWith(d.setting), d.announcement), d.want)
    }

    function test_isAnnouncement_data() {
        return [
            { tag: "true", value: true, want: true },
            { tag: "text true", value: "True", want: true },
            { tag: "false", value: false, want: false },
            { tag: "missing", value: "", want: false },
            { tag: "other text", value: "yes please", want: false }
        ]
    }
    function test_isAnnouncement(d) {
        compare(U.isAnnouncement(d.value), d.want)
    }

    function test_title() {
        compare(U.title(true), "Vela Mobile Announcement")
        compare(U.title(false), "Vela Mobile Release Notes")
    }
}
