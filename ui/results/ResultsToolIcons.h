#pragma once

#include <QIcon>

// The Results pane toolbar's images, drawn here (16 x 16) rather than taken
// from a platform's resources.
namespace ResultsToolIcons {
QIcon cut();
QIcon copy();
QIcon selectAll();
QIcon clearAll();
QIcon undo();
QIcon print();
} // namespace ResultsToolIcons
