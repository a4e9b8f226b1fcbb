#include "output/report/ReportFile.h"

#include "output/report/ReportFormat.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why nothing may be written at the path, or an empty text.
QString refusal(const QString &path)
{
    const QFileInfo existing(path);
    if (existing.isSymLink())
        return QStringLiteral("%1 is a symbolic link; a report is not written through one. "
                              "Save it under the name of the file itself.")
            .arg(shown(path));
    if (existing.exists() && !existing.isFile())
        return QStringLiteral("%1 is not a regular file (a folder, pipe or device); "
                              "a report replaces only a regular file.")
            .arg(shown(path));
    return {};
}

} // namespace

ReportFile::Outcome ReportFile::write(const QString &path, const RunReport &report, const QByteArray &chartPng)
{
    const std::optional<ReportFormat> format = reportFormatForPath(path);
    if (!format)
        return {QStringLiteral("The name %1 does not say the report's format: end it in .json, .csv, .md, "
                               ".html, .htm or .txt.")
                    .arg(shown(path))};
    return writeBytes(path, reportBytes(report, *format, chartPng));
}

ReportFile::Outcome ReportFile::writeBytes(const QString &path, const QByteArray &bytes)
{
    if (const QString refused = refusal(path); !refused.isEmpty())
        return {refused};
    QSaveFile file(path);
    // Never the direct write QSaveFile can fall back to where it may not make
    // a temporary file: that write would leave a half report behind.
    file.setDirectWriteFallback(false);
    const auto failed = [&] {
        return Outcome{QStringLiteral("Could not write the report to %1: %2").arg(shown(path), file.errorString())};
    };
    // Unbuffered, and written until every byte is out or a write fails: with
    // QFileDevice's buffer, a disk that fills up part-way (write(2) takes a
    // part, then fails with ENOSPC or EFBIG) goes unnoticed by Qt 6.4's
    // commit(), which then puts the part in place of the old file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const Outcome outcome = failed();
            file.cancelWriting();
            return outcome;
        }
        done += written;
    }
    if (!file.commit())
        return failed();
    return {};
}
