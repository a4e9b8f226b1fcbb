#pragma once

// A mark in the settings store that stands while a saved window layout is
// being applied. QMainWindow::restoreState does not survive every state a
// file can hold; when it takes the program down, the mark is still there at
// the next start, which then leaves the saved layouts alone instead of
// crashing again. The mark lives in a group of its own ("LayoutGuard"),
// which no export carries. UI thread only.
namespace LayoutCrashGuard {

// Sets the mark and writes it to disk before the layout is touched.
void arm();
// Removes the mark after the layout was applied.
void disarm();
// Whether a layout was being applied when the program last ended.
bool wasInterrupted();

// Runs `apply` between arm() and disarm().
template <typename Apply>
auto guarded(Apply &&apply)
{
    arm();
    struct Disarm {
        ~Disarm() { disarm(); }
    } disarmAfter;
    return apply();
}

} // namespace LayoutCrashGuard
