#include "engine/EchoRequestData.h"

#include <algorithm>
#include <cstring>

EchoRequestData EchoRequestData::fromPingData(const QString &pingData)
{
    const QString text = pingData.size() > MaxTypedLength ? QStringLiteral("Vel") : pingData;
    EchoRequestData data;
    // At most 5000 characters here, so the two trailing zero bytes always fit.
    for (qsizetype i = 0; i < text.size(); ++i)
        data.bytes[size_t(i)] = static_cast<unsigned char>(text.at(i).unicode() & 0xFF);
    data.dataLength = quint16(::strnlen(reinterpret_cast<const char *>(data.bytes.data()),
                                        size_t(text.size())));
    // Whatever followed an early zero byte is not sent: the request is the
    // data and two zero bytes.
    std::fill(data.bytes.begin() + data.dataLength, data.bytes.end(), 0);
    return data;
}
