/*
 * Builds the list of places where shipped data may lie and picks the first manual page that exists
 * as a file.
 */
#include "common/DataFolders.h"

#include <QDir>
#include <QFileInfo>

namespace klvr {

QStringList dataFolderCandidates(const QString& programFolder, const QString& name)
{
    if (programFolder.isEmpty())
        return {};
    const QDir folder(programFolder);
    return {QDir::cleanPath(folder.filePath(name)),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/klvr/") + name))};
}

QString manualPage(const QString& programFolder, const QString& language)
{
    QStringList languages;
    // "de_DE" gives de_DE, de, en. The folder loop is the outer one, so an English page in the
    // first folder wins over a German one in the second.
    if (!language.isEmpty())
        languages << language << language.section(QLatin1Char('_'), 0, 0);
    languages << QStringLiteral("en");
    for (const QString& folder : dataFolderCandidates(programFolder, QStringLiteral("manual"))) {
        for (const QString& code : languages) {
            const QFileInfo page(QDir(folder).filePath(code + QStringLiteral("/index.html")));
            if (page.isFile())
                return page.absoluteFilePath();
        }
    }
    return {};
}

} // namespace klvr
