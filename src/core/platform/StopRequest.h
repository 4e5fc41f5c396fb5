#pragma once
// The requests to stop that a run writing a delivery honours between two of its steps instead
// of in the middle of one: Ctrl+C, a terminal that closes, kill's default signal (on Windows
// the console's Ctrl+C, Ctrl+Break and close). SIGKILL cannot be caught; what a run writes is
// arranged so that it leaves little to break there too.

namespace kelvora {

// From now on a request to stop only sets a flag (idempotent).
void catchStopRequests();

// True once a request to stop came.
bool stopRequested();

// Ends the process as the request would have ended it (the signal's own default action), for
// the run to call once what it wrote is consistent. Nothing when no request came.
void endAsRequested();

}  // namespace kelvora
