// Cost of writing one ping reply row into the Results view's document as the
// view grows: the time per AppendResult must stay flat, or long continuous
// pings slow down the UI thread. Reports figures only.

#include "output/ResultWriter.h"
#include "output/ResultsDocument.h"
#include "output/ResultsSink.h"
#include "tests/support/RowTemplates.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// The writer's output into a ResultsDocument, each fragment inserted at once
// (no flush scheduler), as the Results pane does without a screen refresh
// to wait for.
class DocumentSink : public ResultsSink {
public:
    explicit DocumentSink(QTextDocument *document) : m_results(document) {}
    void appendRtf(const QByteArray &rtf, const std::optional<TextStyleFormat> &format) override
    {
        m_results.appendRtf(rtf, format);
    }
    void UpdateResultsSize() override {}
    qint64 textSize() const { return m_results.textSize(); }

private:
    ResultsDocument m_results;
};

// The ping reply row as the ping worker formats it, the sequence number left
// to fill in.
const QString replyRow =
    RowTemplates::fill(RowTemplates::reply5001, {u"%1"_s, u"127.0.0.1"_s, u"0"_s, u"64"_s, u"32"_s});

// Appends `rows` rows first, then times further appends. The iteration count
// is fixed so the document stays near its starting size while measured.
void appendRows(benchmark::State &state, bool laidOut)
{
    const int rows = static_cast<int>(state.range(0));
    QTextDocument document;
    if (laidOut) {
        // As in a view: a layout that follows every change at a fixed width.
        document.setTextWidth(800);
        document.documentLayout();
    }
    DocumentSink sink(&document);
    ResultWriter writer(sink, nullptr);
    for (int i = 1; i <= rows; ++i)
        writer.AppendResult(replyRow.arg(i), QString(), TextStyle::Plain);

    int sequence = rows;
    for (auto _ : state)
        writer.AppendResult(replyRow.arg(++sequence), QString(), TextStyle::Plain);

    state.counters["textSize"] = static_cast<double>(sink.textSize());
}

void BM_AppendResult(benchmark::State &state)
{
    appendRows(state, false);
}

void BM_AppendResultLaidOut(benchmark::State &state)
{
    appendRows(state, true);
}

BENCHMARK(BM_AppendResult)->Arg(1000)->Arg(10000)->Arg(30000)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppendResultLaidOut)->Arg(1000)->Arg(10000)->Arg(30000)->Iterations(500)->Unit(benchmark::kMicrosecond);

} // namespace
