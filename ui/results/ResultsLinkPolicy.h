#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Which clicked links of the Results view may be opened. Names that come
// from DNS answers become links there, so only the schemes a web browser or
// mail program handles are ever opened: http, https, ftp and mailto. A name
// detected by its "www." or "ftp." prefix opens as http:// or ftp://.
// file:, custom handlers and anything unparsable give std::nullopt.
std::optional<QUrl> openableLink(const QString &target);
