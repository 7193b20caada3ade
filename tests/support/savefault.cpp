#include "tests/support/savefault.h"

#include "tests/support/testfiles.h"

#include <QDir>

const QStringList& SaveFault::kinds()
{
    static const QStringList all = {"disk full", "folder missing", "target is a folder",
                                    "parent is a file"};
    return all;
}

SaveFault::SaveFault(const QString& kind, const QString& testFolder, const QString& fileName,
                     const QByteArray& oldBytes)
    : folder(testFolder)
{
    const QDir dir(folder);
    oldPath = dir.filePath(fileName);
    if (kind == "disk full") {
        disk = std::make_unique<SmallDisk>();
        why = disk->problem();
        skip = !why.isEmpty();
        oldPath = targetPath = QDir(disk->path()).filePath(fileName);
        systemReason = QStringLiteral("No space left on device");
    } else if (kind == "folder missing") {
        targetPath = dir.filePath(QStringLiteral("gone/") + fileName);
        systemReason = QStringLiteral("No such file or directory");
    } else if (kind == "target is a folder") {
        targetPath = dir.filePath(QStringLiteral("folder.json"));
        systemReason = QStringLiteral("Filename refers to a directory");
        if (!dir.mkdir(QStringLiteral("folder.json")) ||
            !TestFiles::write(dir.filePath(QStringLiteral("folder.json/inside")), "kept"))
            why = QStringLiteral("cannot make the folder");
    } else if (kind == "parent is a file") {
        targetPath = dir.filePath(QStringLiteral("plain/") + fileName);
        systemReason = QStringLiteral("Not a directory");
        if (!TestFiles::write(dir.filePath(QStringLiteral("plain")), "text"))
            why = QStringLiteral("cannot write the file");
    } else {
        why = QStringLiteral("no fault ") + kind;
    }
    if (why.isEmpty() && !TestFiles::write(oldPath, oldBytes))
        why = QStringLiteral("cannot write the old file");
}

SaveFault::~SaveFault() = default;

QMap<QString, QByteArray> SaveFault::snapshot() const
{
    QMap<QString, QByteArray> entries = TestFiles::tree(folder);
    if (disk) {
        const QMap<QString, QByteArray> onDisk = TestFiles::tree(disk->path());
        for (auto it = onDisk.begin(); it != onDisk.end(); ++it)
            entries.insert(QStringLiteral("disk:") + it.key(), it.value());
    }
    return entries;
}
