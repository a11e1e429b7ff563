#pragma once

#include <QUrl>

// Rules for addresses that come from settings, pages or downloaded data.
namespace NetAddress {

// Whether the address may carry a credential or fetch code to run: https,
// or plain http to this machine's loopback (the test peers).
bool isSecureOrLoopback(const QUrl &url);

// Whether the address is a web page that may be handed to the browser:
// http or https with a host. Anything else (file:, javascript:, a program's
// own scheme) could open or run something on this machine.
bool isWebLink(const QUrl &url);

} // namespace NetAddress
