// libFuzzer target: a fragment appended to the Results document, laid out,
// painted (rows drawn as inline objects), hit-tested for links and copied
// as text, the way the Results pane handles every write. The first byte
// picks the writer's style.

#include "output/ResultsDocument.h"
#include "output/ResultsRowObject.h"
#include "output/TextStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer ends the process with exit(), after which
    // tearing down the application's platform would run on a dead process.
    static QGuiApplication *application = new QGuiApplication(*argc, *argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int styles[] = {0, 1, 2, 3, 4, 5, 9};
    const int style = styles[data[0] % std::size(styles)];
    const QByteArray rtf(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    QTextDocument document;
    document.setTextWidth(400);
    ResultsDocument results(&document);
    // Twice: the second fragment lands after whatever line the first left.
    results.appendRtf(rtf, textStyleFormat(TextStyle(style)));
    results.appendRtf(rtf, std::nullopt);

    const QSizeF laidOut = document.documentLayout()->documentSize();
    if (!(laidOut.width() >= 0 && laidOut.height() >= 0))
        std::abort();

    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter, QRectF(0, 0, 160, 120));
    painter.end();

    for (const QPointF point : {QPointF(5, 5), QPointF(40, 12), QPointF(100, 30)})
        ResultsRowObject::linkAt(&document, point);
    // The running size count must agree with a count of the whole
    // document, and the copied text is never longer than the measure.
    const qint64 counted = results.textSize();
    if (ResultsDocument::countTextSize(&document) != counted)
        std::abort();
    const QString text = ResultsDocument::text(&document, 0, document.characterCount() - 1);
    if (2 * text.size() > counted)
        std::abort();
    return 0;
}
