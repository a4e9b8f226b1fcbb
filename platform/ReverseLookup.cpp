#include "platform/ReverseLookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <vector>

namespace platform {

std::optional<QString> reverseLookupName(quint32 address)
{
    hostent entry{};
    hostent *result = nullptr;
    int resolverError = 0;
    std::vector<char> buffer(1024);
    // ERANGE: the answer does not fit the scratch buffer; grow it (bounded,
    // a host entry is never near 64 KiB). Every other failure, including
    // HOST_NOT_FOUND and TRY_AGAIN, means "no name" for the caller.
    for (;;) {
        const int rc = ::gethostbyaddr_r(&address, sizeof address, AF_INET, &entry, buffer.data(),
                                         buffer.size(), &result, &resolverError);
        if (rc == ERANGE && buffer.size() < 65536) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (rc != 0 || !result || !result->h_name)
            return std::nullopt;
        return QString::fromLocal8Bit(result->h_name);
    }
}

} // namespace platform
