// Cost of writing one ping reply row into the RTF log file, for a small log
// and a large one: an entry is written over the closing brace at the end, so
// the time per append must not depend on the file's size (no rewrite, no
// read of what is there). Reports figures only.

#include "output/RtfLogFile.h"
#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A log of `size` bytes: the header at the start, a hole (sparse, so a
// 50 MB log costs no disk and no time to make) and the closing brace last.
bool makeLog(const QString &path, qint64 size)
{
    const QByteArray header = RtfLogFile::encode(RtfLogFile::header());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(header) != header.size())
        return false;
    file.flush();
    return ::ftruncate(file.handle(), off_t(size)) == 0 && ::pwrite(file.handle(), "}", 1, off_t(size - 1)) == 1;
}

void BM_AppendEntry(benchmark::State &state)
{
    const qint64 size = state.range(0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.rtf"));
    RtfLogFile log;
    if (!dir.isValid() || !makeLog(path, size) || log.open(path) != RtfLogFile::OpenResult::Opened) {
        state.SkipWithError("could not make the log file");
        return;
    }
    // Formatted once: only the write is timed.
    const QString row =
        formatString(loadString(StringId::PingReplyRow), {1234u, QStringLiteral("127.0.0.1"), 0u, 64u, 32u});

    for (auto _ : state) {
        if (!log.appendEntry(row)) {
            state.SkipWithError("append failed");
            break;
        }
    }
    const auto bytes = [](double value) {
        return benchmark::Counter(value, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    };
    state.counters["startBytes"] = bytes(double(size));
    state.counters["endBytes"] = bytes(double(log.length().value_or(0)));
}

// 1 kB and 50 MB; a fixed count keeps the small log small while measured
// (about 500 bytes per row).
BENCHMARK(BM_AppendEntry)->Arg(1 << 10)->Arg(50 << 20)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
