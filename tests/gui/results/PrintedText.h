#pragma once

#include "ui/results/CStatusViewPane.h"

#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Whether pdftotext (poppler-utils), which reads printed pages back, is
// installed.
inline bool canReadPrintedText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// Prints `pane` (its selection only, or all of its text) to a PDF file in
// `dir` and reads the pages' text back with pdftotext, in their layout;
// each page ends with a form feed.
inline QString printedText(CStatusViewPane &pane, bool selectionOnly, const QTemporaryDir &dir)
{
    const QString pdf = dir.filePath(QStringLiteral("results.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        EXPECT_TRUE(pane.printTo(printer, selectionOnly));
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30'000));
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
