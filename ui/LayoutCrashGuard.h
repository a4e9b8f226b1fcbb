#pragma once

// A mark that stands while a saved window layout is being applied.
// QMainWindow::restoreState does not survive every state a file can hold;
// when it takes the program down, the mark is still there at the next
// start, which then leaves the saved layouts alone instead of crashing
// again. The mark is a small file beside the settings store
// ("<store name>.layout-guard"), which no export carries; a mark that an
// earlier version left in the store ("LayoutGuard" group) counts too.
// UI thread only.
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
