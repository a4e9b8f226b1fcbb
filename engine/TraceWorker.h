#pragma once

class RunContext;

// One trace: first contact with the destination, then echo requests with a
// time-to-live of 1, 2, 3 ... listing the router that answers each hop,
// until the destination answers, the hop limit, a cancel or the close; with
// FindPathMtu, then the path MTU of every hop that answered. Runs
// on its own thread and ends with the run's last report; returns 0 after a
// run, 1 when no echo handle could be made.
int TraceWorker(RunContext &run);
