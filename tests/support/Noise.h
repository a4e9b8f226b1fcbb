#pragma once

#include <QByteArray>

// Bytes that look like nothing: a fixed pseudo-random sequence for each
// salt, so that a failure can be repeated.
inline QByteArray noise(int size, quint32 salt)
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes) {
        salt = salt * 1664525u + 1013904223u;
        byte = char(salt >> 24);
    }
    return bytes;
}
