// libFuzzer target: the settings import's decoder on any payload, with the
// program's own schema (window layouts checked as the import checks them).
// The input is wrapped in a file header with the right length and SHA-256,
// so the fuzzer reaches the records instead of the checksum. Besides the
// sanitizers' findings it checks that everything accepted is what the
// schema allows and that decoding allocates no more than the input holds.

#include "settings/SettingsExport.h"
#include "ui/SettingsTransferCommands.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray fileAround(const QByteArray &payload)
{
    QByteArray file("\x89RZS\r\n\x1a\n", 8);
    file.resize(SettingsExportFormat::HeaderSize);
    qToBigEndian<quint32>(SettingsExportFormat::Version, file.data() + 8);
    qToBigEndian<quint64>(quint64(payload.size()), file.data() + 12);
    file.replace(20, 32, QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
    return file + payload;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const SettingsSchema schema = SettingsTransferCommands::exportSchema();
    const QByteArray payload(reinterpret_cast<const char *>(data), qsizetype(size));
    QVariantMap values;
    if (!decodeSettingsFile(fileAround(payload), schema, values).ok())
        return 0;
    qsizetype held = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SettingsSchema::Rule *rule = schema.ruleFor(it.key());
        if (!rule || !SettingsSchema::fits(*rule, it.value()))
            std::abort();
        const qsizetype valueSize = rule->type == SettingsSchema::Type::Integer ? 4
            : rule->type == SettingsSchema::Type::Text                          ? it.value().toString().toUtf8().size()
                                                                                : it.value().toByteArray().size();
        held += it.key().toUtf8().size() + valueSize;
    }
    // A key and a value cost at least their bytes in the input.
    if (held > qsizetype(size))
        std::abort();
    return 0;
}
