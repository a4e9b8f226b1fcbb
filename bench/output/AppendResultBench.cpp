// Cost of writing one ping reply row into the Results view's document as the
// view grows: the time per AppendResult must stay flat, or long continuous
// pings slow down the UI thread. Reports figures only.

#include "output/ResultWriter.h"
#include "output/TextDocumentSink.h"
#include "tests/support/RowTemplates.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace Qt::Literals::StringLiterals;

namespace {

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
    TextDocumentSink sink(&document);
    ResultWriter writer(sink, nullptr);
    for (int i = 1; i <= rows; ++i)
        writer.AppendResult(replyRow.arg(i), QString(), 0);

    int sequence = rows;
    for (auto _ : state)
        writer.AppendResult(replyRow.arg(++sequence), QString(), 0);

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
