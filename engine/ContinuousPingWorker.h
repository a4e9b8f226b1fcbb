#pragma once

class RunContext;

// One cycle of a continuous ping run: m_nPackets requests counted into the
// run's totals. Whether the next cycle follows or the run ends with its
// summary is the controller's decision at the cycle's last report. Runs on
// its own thread; returns 0 after a cycle, 1 when no echo handle could be
// made.
int ContinuousPingWorker(RunContext &run);
