/*
 * Stateless decisions on values the caller passes in: path text, owners and mode bits, byte
 * counts. Only the size display reaches further, loading its texts from the string table.
 */
#include "output/LogFileRules.h"

#include "res/FormatString.h"
#include "res/StringIds.h"
#include "res/StringTable.h"

#include <array>

#include <sys/stat.h>

namespace LogFileRules {
namespace {

constexpr std::array<const char *, 10> ReservedExtensions = {".sys", ".dll", ".bat", ".reg", ".com",
                                                             ".exe", ".inf", ".cat", ".bin", ".ini"};
constexpr qsizetype ExtensionLength = 4;

constexpr double BytesPerMegabyte = 1000000.0;
// Compared with a byte count, despite the name: 99,999 is shown in bytes, 100,000 as 0.1 megabytes
// before formatting.
constexpr quint64 MegabytesShownFrom = 100000;
constexpr quint64 YellowFrom = 2000000;
constexpr quint64 TomatoFrom = 4000000;

} // namespace

QString reservedExtension(const QString &pathText)
{
    const QString tail = pathText.right(ExtensionLength);
    for (const char *extension : ReservedExtensions) {
        if (tail == QLatin1String(extension))
            return tail;
    }
    return QString();
}

bool mayFollowLink(uid_t linkOwner, uid_t folderOwner, mode_t folderMode, uid_t user)
{
    constexpr mode_t SharedFolder = S_ISVTX | S_IWOTH;
    // Both bits must be set for the owners to matter: mode 01777 checks them, while 0777 or 0755
    // follows every link.
    return (folderMode & SharedFolder) != SharedFolder || linkOwner == user || linkOwner == folderOwner;
}

bool overPurgeLimit(quint64 bytes, int purgeMB)
{
    // The limit itself is not over: with purgeMB 2, 2,000,000 bytes gives false and 2,000,001
    // true. A limit of 0 makes every non-empty log over.
    return static_cast<double>(bytes) > purgeMB * BytesPerMegabyte;
}

SizeDisplay sizeDisplay(quint64 bytes)
{
    const double size = static_cast<double>(bytes);
    SizeDisplay display;
    display.text = bytes < MegabytesShownFrom
        ? formatString(loadString(StringId::LogSizeBytes), {size})
        : formatString(loadString(StringId::LogSizeMegabytes), {size / BytesPerMegabyte});
    // Each bound belongs to the higher colour: 2,000,000 bytes is already yellow.
    if (bytes < YellowFrom)
        display.background = QColor(0, 255, 0);
    else if (bytes < TomatoFrom)
        display.background = QColor(255, 255, 0);
    else
        display.background = QColor(255, 99, 71);
    if (bytes != 0)
        display.toolTip = loadString(StringId::TipClearLog);
    return display;
}

} // namespace LogFileRules
