#include "engine/EchoRequestData.h"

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
    return data;
}
