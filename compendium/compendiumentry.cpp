#include "compendium/compendiumentry.h"

#include "database/compendiumchecker.h"
#include "species/speciesfile.h"
#include "widgets/restrictedrichtext.h"

#include <QFileInfo>
#include <QJsonObject>

namespace {
QString text(const QJsonObject& species, const char* key)
{
    return species.value(QLatin1String(key)).toString();
}
} // namespace

CompendiumEntry CompendiumEntry::read(const QString& path)
{
    CompendiumEntry entry;
    const QFileInfo info(path);
    entry.fileName = info.fileName();
    entry.modified = info.lastModified();
    entry.size = info.size();

    const QJsonObject document = SpeciesFile::readDocument(path, nullptr, &entry.problem);
    if (entry.problem.isEmpty()) {
        const QJsonObject species = document.value(QLatin1String("Species")).toObject();
        entry.name = text(species, "Name");
        entry.aliases = text(species, "Aliases");
        entry.formula = text(species, "Formula");
        entry.cas = text(species, "CAS");
        entry.inchi = text(species, "InChI");
        const QJsonValue mass = species.value(QLatin1String("Mass"));
        if (mass.isDouble())
            entry.mass = mass.toDouble();
        else if (mass.isString())
            entry.mass = mass.toString();
        for (auto it = document.begin(); it != document.end(); ++it) {
            if (SpeciesFile::datasetKey().match(it.key()).hasMatch())
                ++entry.spectrumCount;
        }

        CompendiumChecker checker;
        checker.checkDocument(path, document);
        entry.errorCount = checker.errorCount();
        entry.warningCount = checker.warningCount();
        for (const CompendiumChecker::Finding& finding : checker.findings())
            entry.findings += finding.message;
    } else {
        entry.errorCount = 1;
        entry.findings += entry.problem;
    }

    entry.filterText = foldedForFilter(QStringList{entry.name, entry.aliases, entry.formula,
                                                   entry.cas, entry.inchi, entry.fileName}
                                           .join(QLatin1Char('\n')));
    return entry;
}

QString CompendiumEntry::foldedForFilter(const QString& text)
{
    const QString decomposed =
        RestrictedRichText::plainText(text).normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            folded += c;
    }
    return folded.toCaseFolded();
}
