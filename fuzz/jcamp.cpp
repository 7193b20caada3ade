// JCAMP-DX text through the reader: an error of the file gives no block, an
// error of a block no points, and every other block as many finite x as y;
// every message names a line of the text; and the same text with CR LF line
// ends reads the same.

#include "fuzzapplication.h"

#include "exchange/jcampreader.h"

#include <algorithm>
#include <cmath>

using FuzzApplication::require;

namespace {
void requireLine(const JcampReader::Message& message, qsizetype lines)
{
    require(message.line >= 1 && message.line <= lines, "a message names a line of the text");
    require(!message.text.isEmpty(), "a message says what it found");
}

void requireSame(const JcampReader::Result& a, const JcampReader::Result& b)
{
    const auto same = [](const auto& x, const auto& y) {
        return x.line == y.line && x.text == y.text;
    };
    const auto sameList = [&same](const QList<JcampReader::Message>& x,
                                  const QList<JcampReader::Message>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), same);
    };
    require(bool(a.error) == bool(b.error) && (!a.error || same(*a.error, *b.error)),
            "the same error whatever the line ends");
    require(sameList(a.warnings, b.warnings), "the same file warnings whatever the line ends");
    require(a.blocks.size() == b.blocks.size(), "the same blocks whatever the line ends");
    for (qsizetype i = 0; i < a.blocks.size(); ++i) {
        const JcampReader::Block& x = a.blocks.at(i);
        const JcampReader::Block& y = b.blocks.at(i);
        require(x.title == y.title && x.xUnits == y.xUnits && x.peakTable == y.peakTable,
                "the same texts whatever the line ends");
        require(x.x == y.x && x.y == y.y, "the same points whatever the line ends");
        require(bool(x.error) == bool(y.error) && (!x.error || same(*x.error, *y.error)) &&
                    sameList(x.warnings, y.warnings),
                "the same block messages whatever the line ends");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = FuzzApplication::bytes(data, size);
    const JcampReader::Result result = JcampReader::read(text);
    const char separator = text.contains('\n') ? '\n' : '\r';
    const qsizetype lines = std::max<qsizetype>(1, text.count(separator) + 1);
    if (result.error) {
        requireLine(*result.error, lines);
        require(result.blocks.isEmpty(), "a file that cannot be read gives no block");
    }
    for (const JcampReader::Message& warning : result.warnings)
        requireLine(warning, lines);
    for (const JcampReader::Block& block : result.blocks) {
        require(block.line >= 1 && block.line <= lines, "a block begins at a line of the text");
        for (const JcampReader::Message& warning : block.warnings)
            requireLine(warning, lines);
        if (block.error) {
            requireLine(*block.error, lines);
            require(block.x.empty() && block.y.empty(), "a block that cannot be read has no point");
            continue;
        }
        require(!block.x.empty() && block.x.size() == block.y.size(), "as many x as y");
        require(block.x.size() <= JcampReader::maxPoints, "within the reader's limit");
        const auto finite = [](double v) { return std::isfinite(v); };
        require(std::all_of(block.x.begin(), block.x.end(), finite) &&
                    std::all_of(block.y.begin(), block.y.end(), finite),
                "finite points only");
    }
    if (!text.contains('\r'))
        requireSame(result, JcampReader::read(QByteArray(text).replace('\n', "\r\n")));
    return 0;
}
