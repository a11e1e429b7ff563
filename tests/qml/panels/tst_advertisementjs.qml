import QtQuick 2.15
import QtTest 1.15
import "../../../qml/comps/advertisement.js" as A

TestCase {
    name: "AdvertisementJs"

    function bytes(text) {
        var b = new ArrayBuffer(text.length)
        var view = new Uint8Array(b)
        for (var i = 0; i < text.length; ++i)
            view[i] = text.charCodeAt(i)
        return b
    }

    function test_imageSource_data() {
        return [
            { tag: "text", empty: false, data: "iVBORw0KGgo=", want: "data:image/png;base64,iVBORw0KGgo=" },
            { tag: "bytes", empty: false, data: bytes("iVBORw0KGgo="), want: "data:image/png;base64,iVBORw0KGgo=" },
            { tag: "empty panel", empty: true, data: "iVBORw0KGgo=", want: "" },
            { tag: "no bytes", empty: false, data: bytes(""), want: "" },
            { tag: "nothing", empty: false, data: null, want: "" }
        ]
    }
    function test_imageSource(d) {
        compare(A.imageSource(d.empty, d.data), d.want)
    }

    function test_opensLink_data() {
        return [
            { tag: "https", empty: false, link: "https://ads.example.org/a", want: true },
            { tag: "http", empty: false, link: "http://ads.example.org/a", want: true },
            { tag: "nothing shown", empty: true, link: "https://ads.example.org/a", want: false },
            { tag: "no link", empty: false, link: "", want: false },
            { tag: "file", empty: false, link: "file:///etc/passwd", want: false },
            { tag: "script", empty: false, link: "javascript:alert(1)", want: false }
        ]
    }
    function test_opensLink(d) {
        compare(A.opensLink(d.empty, d.link), d.want)
    }
}
