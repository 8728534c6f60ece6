#pragma once

#include <QString>
#include <QUrl>

namespace veltrane {

// Whether a 307 or 308 answering a request to `from` may be followed to `to`: the same origin
// (scheme, host, port), or the https upgrade of an http origin on the same host. Anywhere else
// the form body, session parameter included, would go to a server the user never chose.
bool isFollowableRedirect(const QUrl &from, const QUrl &to);

// scheme://host[:port] of a URL, for messages: never its path, query or user name.
QString originText(const QUrl &url);

} // namespace veltrane
