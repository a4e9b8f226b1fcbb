#pragma once

#include <QByteArray>

#include <optional>

// The wrapper a saved window layout is stored in: a magic value, a format
// version, the payload's length and a SHA-256 over all of them, so a layout
// is handed to Qt's restore functions only when it is exactly what was
// saved (QMainWindow::restoreState crashes on a few corrupted bytes).
//
//   0  4 bytes  magic "RZWL"
//   4  4 bytes  version, big-endian (1)
//   8  4 bytes  payload length, big-endian
//  12  n bytes  payload
//  12+n 32 bytes SHA-256 of bytes 0 .. 12+n-1
class LayoutEnvelope {
public:
    static constexpr quint32 Version = 1;
    static constexpr int HeaderSize = 12;
    static constexpr int HashSize = 32;

    static QByteArray wrap(const QByteArray &payload);
    // The payload, or nothing when `stored` is not a verified envelope.
    static std::optional<QByteArray> unwrap(const QByteArray &stored);
};
