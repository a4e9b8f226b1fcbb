#pragma once

class ProbeController;

// One cycle of a continuous ping run: m_nPackets requests counted into the
// run's totals; then either the next cycle is scheduled or the run ends
// with its summary. Runs on its own thread; returns 0 after a cycle, 1 when
// no echo handle could be made.
int ContinuousPingWorker(ProbeController &frame);
