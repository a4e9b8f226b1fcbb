#pragma once

#include "output/report/RunReport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The formats a report is written in, and the writer of each.
enum class ReportFormat { Json, Csv, Markdown, Html, Text };

// The format a file's name asks for by its suffix, in any case: ".json",
// ".csv", ".md", ".html" or ".htm", ".txt"; none for any other.
std::optional<ReportFormat> reportFormatForPath(const QString &path);
// The format a command line names: "json", "csv", "md", "html", "text".
std::optional<ReportFormat> reportFormatNamed(const QString &name);

// The report in that format; `chartPng` is shown by HTML only.
QByteArray reportBytes(const RunReport &report, ReportFormat format, const QByteArray &chartPng = {});
