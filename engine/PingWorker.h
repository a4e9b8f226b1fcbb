#pragma once

class RunContext;

// One single ping run of m_nPackets requests with its closing lines and
// statistics. Runs on its own thread and ends with the run's last report;
// returns 0 after a run, 1 when no echo handle could be made.
int PingWorker(RunContext &run);
