// libFuzzer target: readRtf on any bytes. Besides the sanitizers' findings it
// checks the reader's promise that its output is bounded by its input, and
// the per-input time limit of run_fuzz.sh catches hangs.

#include "output/RtfReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QList<RtfBlock> blocks = readRtf(input);

    // Every character read costs at least one input byte, every block at
    // least one token, and a row holds at most 64 cells.
    qsizetype characters = 0;
    for (const RtfBlock &block : blocks) {
        characters += block.text().size();
        if (block.cells.size() > 64)
            std::abort();
        for (const RtfCell &cell : block.cells)
            characters += cell.text().size();
    }
    if (characters > input.size() || blocks.size() > input.size())
        std::abort();
    return 0;
}
