#include "platform/DiskObject.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

bool CDiskObject::EnumAllFilesWithFilter(const std::string& filter, const std::string& folder,
                                         std::vector<std::string>& list, int mode)
{
    list.clear();
    const QString root = QString::fromStdString(folder);
    const QFileInfo info(root);
    if (folder.empty() || !info.isDir() || !info.isReadable())
        return false;

    // Matched by hand rather than through the iterator's name filters, which would also
    // decide which folders the walk enters.
    const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(QString::fromStdString(filter)),
                                     QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return false;

    const QDirIterator::IteratorFlags flags =
        mode == kWithSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags;
    QDirIterator walk(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, flags);
    while (walk.hasNext()) {
        walk.next();
        const QFileInfo file = walk.fileInfo();
        if (pattern.match(file.fileName()).hasMatch())
            list.push_back(QDir::cleanPath(file.absoluteFilePath()).toStdString());
    }
    std::sort(list.begin(), list.end());
    return true;
}
