#pragma once

class ProbeController;

// One single ping run of m_nPackets requests with its closing lines and
// statistics. Runs on its own thread; returns 0 after a run, 1 when no echo
// handle could be made.
int PingWorker(ProbeController &frame);
