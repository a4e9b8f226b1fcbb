/*
 * Finds a ReportFormat from a file's suffix or a command-line word, and passes a report on to the
 * writer of the chosen format. Both searches go through one template over a small constant table
 * and give nullopt when nothing matches, so refusing an unknown format is left to the caller.
 */
#include "output/report/ReportFormat.h"

#include "output/report/CsvReport.h"
#include "output/report/HtmlReport.h"
#include "output/report/JsonReport.h"
#include "output/report/MarkdownReport.h"
#include "output/report/TextReport.h"

#include <QFileInfo>

#include <array>
#include <utility>

namespace {

template<std::size_t N>
std::optional<ReportFormat> lookUp(const std::array<std::pair<const char *, ReportFormat>, N> &table,
                                   const QString &word)
{
    for (const auto &[name, format] : table)
        if (word == QLatin1String(name))
            return format;
    return std::nullopt;
}

} // namespace

std::optional<ReportFormat> reportFormatForPath(const QString &path)
{
    static constexpr std::array<std::pair<const char *, ReportFormat>, 6> suffixes{{
        {"json", ReportFormat::Json},
        {"csv", ReportFormat::Csv},
        {"md", ReportFormat::Markdown},
        {"html", ReportFormat::Html},
        {"htm", ReportFormat::Html},
        {"txt", ReportFormat::Text},
    }};
    // suffix() gives what follows the last dot, without the dot: "run.old.JSON" is looked up as
    // "json". A name without a dot gives an empty suffix, which matches no entry.
    return lookUp(suffixes, QFileInfo(path).suffix().toLower());
}

std::optional<ReportFormat> reportFormatNamed(const QString &name)
{
    static constexpr std::array<std::pair<const char *, ReportFormat>, 5> names{{
        {"json", ReportFormat::Json},
        {"csv", ReportFormat::Csv},
        {"md", ReportFormat::Markdown},
        {"html", ReportFormat::Html},
        {"text", ReportFormat::Text},
    }};
    // Unlike a suffix, the word is compared as typed: "JSON" gives nullopt.
    return lookUp(names, name);
}

QByteArray reportBytes(const RunReport &report, ReportFormat format, const QByteArray &chartPng)
{
    switch (format) {
    case ReportFormat::Json: return JsonReport::write(report);
    case ReportFormat::Csv: return CsvReport::write(report);
    case ReportFormat::Markdown: return MarkdownReport::write(report);
    case ReportFormat::Html: return HtmlReport::write(report, chartPng);
    case ReportFormat::Text: return TextReport::write(report);
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}
