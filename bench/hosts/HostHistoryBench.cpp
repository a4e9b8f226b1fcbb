// Start-up of the host history with many stored hosts: the settings store
// read from its file, then the host box filled (LoadHostList), with autosort
// on and off; and one host added on use to such a list. The start-up goal is
// 100 ms for 10,000 hosts. Reports figures only.

#include "settings/HostHistory.h"
#include "settings/HostHistoryStore.h"
#include "settings/ProbeSettings.h"
#include "settings/SettingsStore.h"
#include "ui/options/ComboHostListView.h"

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A store of this run holding `count` hosts, written once.
class StoredHosts {
public:
    explicit StoredHosts(int count)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        SettingsStore store;
        for (int i = 0; i < count; ++i) {
            // Names in no order, as hosts are used.
            const quint32 scrambled = quint32(i) * 2654435761u;
            const QString host = QStringLiteral("host-%1.example.org").arg(scrambled, 8, 16, QLatin1Char('0'));
            store.writeString(SettingsSection::HostNames, HostHistoryStore::encodeName(host), host);
        }
        store.sync();
    }

private:
    QTemporaryDir m_dir;
};

// The host box and the history over it, as the main frame makes them.
struct History {
    explicit History(bool autoSort)
    {
        combo.setEditable(true);
        combo.setInsertPolicy(QComboBox::NoInsert);
        settings.m_bAutoSort = autoSort;
    }
    QComboBox combo;
    ComboHostListView view{[this] { return &combo; }};
    SettingsStore store;
    ProbeSettings settings;
    HostHistory history{view, store, settings};
};

void BM_StartUpLoad(benchmark::State &state)
{
    const StoredHosts stored(int(state.range(0)));
    const bool autoSort = state.range(1) != 0;
    for (auto _ : state) {
        // A new store object reads the file again, as a start does.
        History run(autoSort);
        run.history.LoadHostList();
        benchmark::DoNotOptimize(run.combo.count());
        state.PauseTiming();
        state.counters["items"] = run.combo.count();
        state.ResumeTiming();
    }
}

void BM_AddHostOnUse(benchmark::State &state)
{
    const StoredHosts stored(int(state.range(0)));
    History run(true);
    run.history.LoadHostList();
    int added = 0;
    for (auto _ : state)
        run.history.AddHostOnUse(QStringLiteral("new-host-%1.example.org").arg(added++));
}

BENCHMARK(BM_StartUpLoad)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddHostOnUse)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
