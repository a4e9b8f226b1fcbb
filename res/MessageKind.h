#pragma once

// The kinds of the program's message boxes. The engine names them when it
// asks the main window for a box (FrameInterface); the boxes choose their
// image and icon by them. Here, beside the texts, so that the boxes need
// nothing of the engine.
enum class MessageKind { Information = 1, Warning = 2, Error = 3 };

// The icon of the platform's plain message box.
enum class PlainBoxIcon { None, Warning };
