#pragma once

#include "settings/OptionTypes.h"

#include <QByteArray>
#include <QString>

#include <array>

// The bytes of an echo request built from the ping data text: the low 8 bits
// of each character, in order, in a zeroed buffer. The data ends at the first
// zero byte, so a character whose low byte is 0 cuts it there. A text over
// 5000 characters is replaced by "Vel".
struct EchoRequestData {
    static constexpr int BufferSize = 5064;
    // The ping data edit's typing limit.
    static constexpr int MaxTypedLength = MaxTypedPingData;

    std::array<unsigned char, BufferSize> bytes{};
    quint16 dataLength = 0;

    // The data and two zero bytes.
    quint16 requestSize() const { return quint16(dataLength + 2); }
    // The request's bytes: the data and two zero bytes.
    QByteArray payload() const
    {
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), requestSize());
    }

    static EchoRequestData fromPingData(const QString &pingData);
};
