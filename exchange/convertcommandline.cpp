#include "exchange/convertcommandline.h"

#include "database/lineescape.h"
#include "exchange/jcampreader.h"
#include "exchange/spectrumfiletext.h"
#include "species/jsonfilewriter.h"
#include "species/jsontypescanner.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

// Only a spectrum file, as this program writes, is replaced: a species file
// or anything else that happens to have the name stays as it is.
bool mayReplace(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           JsonTypeScanner::scan(&file).type == QJsonValue(QStringLiteral("Spectrum v1"));
}

// Energies are in eV; x in another unit, or in none, is written as it is,
// and the warning says so.
QString unitWarning(const QString& units)
{
    const QString unit = units.simplified().toUpper();
    for (const char* electronVolts :
         {"EV", "ELECTRONVOLT", "ELECTRONVOLTS", "ELECTRON VOLT", "ELECTRON VOLTS"}) {
        if (unit == QLatin1String(electronVolts))
            return QString();
    }
    if (unit.isEmpty())
        return ConvertCommandLine::tr("x has no unit (no ##XUNITS=), written as it is; give "
                                      "--x-units if it is not eV");
    return ConvertCommandLine::tr("x is in %1, not eV; written as it is").arg(units.simplified());
}

// Converts one input; false, with the reason on err, when it is not written.
class Conversion
{
public:
    Conversion(const QString& input, QTextStream& err) : input(input), err(err) {}

    bool run(const QString& output, int blockNumber, const QString& xUnits)
    {
        JcampReader::Result result = JcampReader::readFile(input);
        if (result.error)
            return failed(*result.error);
        warn(result.warnings);
        if (blockNumber == 0 && result.blocks.size() > 1) {
            QStringList titles;
            for (qsizetype i = 0; i < result.blocks.size(); ++i)
                titles.append(QStringLiteral("%1 \"%2\"")
                                  .arg(i + 1)
                                  .arg(result.blocks.at(i).title.simplified()));
            return failed({0, ConvertCommandLine::tr("%1 blocks; choose one with --block N: %2")
                                  .arg(result.blocks.size())
                                  .arg(titles.join(QStringLiteral(", ")))});
        }
        const qsizetype index = blockNumber == 0 ? 0 : blockNumber - 1;
        if (index >= result.blocks.size()) {
            const QString holds =
                result.blocks.size() == 1
                    ? ConvertCommandLine::tr("the file holds 1 block")
                    : ConvertCommandLine::tr("the file holds %1 blocks").arg(result.blocks.size());
            return failed(
                {0, ConvertCommandLine::tr("no block %1: %2").arg(blockNumber).arg(holds)});
        }
        JcampReader::Block& block = result.blocks[index];
        if (block.error)
            return failed(*block.error);
        warn(block.warnings);
        const QString unitText = unitWarning(xUnits.isEmpty() ? block.xUnits : xUnits);
        if (!unitText.isEmpty())
            warn({{0, unitText}});

        const SpectrumFileText::Spectrum spectrum{
            block.title,        block.origin.isEmpty() ? block.owner : block.origin,
            block.peakTable,    QDate::currentDate(),
            std::move(block.x), std::move(block.y)};
        QString errorText;
        if (!JsonFileWriter::writeText(
                output,
                [&spectrum](const JsonFileWriter::Sink& sink) {
                    return SpectrumFileText::write(spectrum, sink);
                },
                &errorText)) {
            err << LineEscape::escaped(errorText) << '\n';
            return false;
        }
        return true;
    }

private:
    // "IN:LINE: text", or "IN: text" for the file as a whole.
    void say(const JcampReader::Message& message, const QString& kind)
    {
        err << LineEscape::escaped(input);
        if (message.line > 0)
            err << ':' << message.line;
        err << ": " << kind << LineEscape::escaped(message.text) << '\n';
    }

    bool failed(const JcampReader::Message& message)
    {
        say(message, QString());
        return false;
    }

    void warn(const QList<JcampReader::Message>& warnings)
    {
        for (const JcampReader::Message& warning : warnings)
            say(warning, ConvertCommandLine::tr("warning: "));
    }

    const QString input;
    QTextStream& err;
};

} // namespace

ConvertCommandLine::ExitCode ConvertCommandLine::run(const QStringList& arguments, QTextStream& out,
                                                     QTextStream& err)
{
    const QString program =
        arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Converts JCAMP-DX files into spectrum files (\"Spectrum v1\"), one per input."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    tr("The folder to write the spectrum files into."), tr("DIR"));
    const QCommandLineOption block(QStringLiteral("block"),
                                   tr("The block of a compound file to convert, from 1."), tr("N"));
    const QCommandLineOption xUnits(QStringLiteral("x-units"),
                                    tr("The unit of x, instead of the file's ##XUNITS=."),
                                    tr("UNIT"));
    parser.addOptions({output, block, xUnits});
    parser.addPositionalArgument(QStringLiteral("IN"), tr("The JCAMP-DX files to convert."),
                                 QStringLiteral("IN..."));

    const auto wrong = [&](const QString& problem) {
        err << program << ": " << LineEscape::escaped(problem) << '\n'
            << tr("Try '%1 --help' for more information.").arg(program) << '\n';
        err.flush();
        return WrongArguments;
    };
    if (!parser.parse(arguments))
        return wrong(parser.errorText());
    if (parser.isSet(help)) {
        out << parser.helpText();
        out.flush();
        return Written;
    }
    if (parser.isSet(version)) {
        out << program << ' ' << QCoreApplication::applicationVersion() << '\n';
        out.flush();
        return Written;
    }
    if (!parser.isSet(output))
        return wrong(tr("missing option --output"));
    const QStringList inputs = parser.positionalArguments();
    if (inputs.isEmpty())
        return wrong(tr("no file to convert"));
    int blockNumber = 0;
    if (parser.isSet(block)) {
        bool isNumber = false;
        blockNumber = parser.value(block).toInt(&isNumber);
        if (!isNumber || blockNumber < 1)
            return wrong(
                tr("--block takes the number of a block, from 1: not %1").arg(parser.value(block)));
    }
    if (parser.isSet(xUnits) && parser.value(xUnits).trimmed().isEmpty())
        return wrong(tr("--x-units takes a unit"));
    const QString folder = parser.value(output);
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return wrong(tr("%1 is no folder").arg(folder));

    // Every output is known to be free before anything is written.
    QStringList outputs;
    QHash<QString, QString> inputOf;
    for (const QString& input : inputs) {
        const QString path =
            QDir(folder).filePath(QFileInfo(input).completeBaseName() + QStringLiteral(".json"));
        if (inputOf.contains(path))
            return wrong(
                tr("%1 and %2 would both be written to %3").arg(inputOf.value(path), input, path));
        if (!mayReplace(path))
            return wrong(tr("%1 exists and is no spectrum file; it is not replaced").arg(path));
        inputOf.insert(path, input);
        outputs.append(path);
    }
    if (!QDir().mkpath(folder))
        return wrong(tr("cannot make the folder %1").arg(folder));

    bool allWritten = true;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (!Conversion(inputs.at(i), err).run(outputs.at(i), blockNumber, parser.value(xUnits)))
            allWritten = false;
    }
    err.flush();
    return allWritten ? Written : NotAllRead;
}
