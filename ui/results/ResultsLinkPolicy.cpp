/*
 * Completes a clicked link's text with a scheme where needed, then lets it through only if it
 * parses and names a destination.
 */
#include "ui/results/ResultsLinkPolicy.h"

std::optional<QUrl> openableLink(const QString &target)
{
    QString text = target.trimmed();
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("http://"));
    else if (text.startsWith(QLatin1String("ftp."), Qt::CaseInsensitive))
        text.prepend(QLatin1String("ftp://"));

    // Text still without a scheme counts as relative and is refused, so the prefixes have to be
    // added before parsing.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // A mailto link has no host; its path holds the recipient and must not be empty.
    if (scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    return std::nullopt;
}
