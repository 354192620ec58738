/*
 * Reads and writes the user's settings through a QSettings INI store. Changes pass through write()
 * or writeRecentFiles(), which drop them in read-only mode and otherwise end in store(), where the
 * file is synced and a failure reported. The read-only flag and the failure handler belong to the
 * process, so they apply to all Settings objects, however briefly each one lives.
 */
#include "common/Settings.h"

#include "common/StringIds.h"
#include "common/StringTable.h"

#include <algorithm>

namespace klvr {
namespace {
const QString kSection = QStringLiteral("Settings/");
const QString kRecentSection = QStringLiteral("Recent File List/");

// A local static is built on first use, so the handler can be set without depending on the order
// in which globals are initialised.
Settings::WriteFailureHandler& writeFailureHandler()
{
    static Settings::WriteFailureHandler handler;
    return handler;
}

bool g_readOnly = false;
} // namespace

void Settings::setReadOnly(bool readOnly)
{
    g_readOnly = readOnly;
}

void Settings::setWriteFailureHandler(WriteFailureHandler handler)
{
    writeFailureHandler() = std::move(handler);
}

void Settings::store()
{
    // QSettings holds changes in memory, so the status can show a failed write only after the sync
    // has tried it.
    m_store.sync();
    if (m_store.status() != QSettings::NoError && writeFailureHandler())
        writeFailureHandler()(m_store.fileName());
}

// The title names the file; a store without an organisation lands in a stray folder.
Settings::Settings()
    : m_store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelvara Software - KLVR"),
              QString())
{
}

QString Settings::readString(const QString& name, const QString& fallback) const
{
    return m_store.value(kSection + name, fallback).toString();
}

int Settings::readInt(const QString& name, int fallback) const
{
    // toInt() gives 0 for text that is no number; the flag lets such a value yield the fallback
    // instead.
    bool ok = false;
    const int value = m_store.value(kSection + name, fallback).toInt(&ok);
    return ok ? value : fallback;
}

void Settings::write(const QString& name, const QString& value)
{
    if (g_readOnly)
        return;
    m_store.setValue(kSection + name, value);
    store();
}

void Settings::write(const QString& name, int value)
{
    if (g_readOnly)
        return;
    m_store.setValue(kSection + name, value);
    store();
}

WatermarkTexts Settings::watermarks() const
{
    // The fallbacks stand in for missing keys only: a watermark stored as empty text stays empty.
    return {readString(QStringLiteral("WMTopLeft"), loadString(str::WatermarkBefore)),
            readString(QStringLiteral("WMTopRight"), loadString(str::WatermarkAfter)),
            readString(QStringLiteral("WMBottomCenter"), QString())};
}

int Settings::maxImageSize() const
{
    // A stored 5000 gives 4000 and 50 gives 100, while unreadable text gives the default 820.
    return std::clamp(readInt(QStringLiteral("MaxImageSize"), kMaxImageSizeDefault),
                      kMaxImageSizeMin, kMaxImageSizeMax);
}

int Settings::historyBudgetMB() const
{
    return std::clamp(readInt(QStringLiteral("HistoryBudgetMB"), kHistoryBudgetDefault), kHistoryBudgetMin,
                      kHistoryBudgetMax);
}

void Settings::setHistoryBudgetMB(int megabytes)
{
    write(QStringLiteral("HistoryBudgetMB"), std::clamp(megabytes, kHistoryBudgetMin, kHistoryBudgetMax));
}

QString Settings::savePath() const
{
    return readString(QStringLiteral("SavePath"), QString());
}

void Settings::setSavePath(const QString& folder)
{
    write(QStringLiteral("SavePath"), folder);
}

QStringList Settings::recentFiles() const
{
    QStringList files;
    // Empty slots are skipped, so File1 and File3 alone give a list of two, and the next write
    // closes the gap.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString path = m_store.value(kRecentSection + QStringLiteral("File%1").arg(i)).toString();
        if (!path.isEmpty())
            files << path;
    }
    return files;
}

void Settings::addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    // Removing the path first moves a known file to the front instead of listing it twice: A, B,
    // C, D with C added becomes C, A, B, D.
    files.removeAll(path);
    files.prepend(path);
    writeRecentFiles(files);
}

void Settings::removeRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    files.removeAll(path);
    writeRecentFiles(files);
}

void Settings::writeRecentFiles(const QStringList& files)
{
    if (g_readOnly)
        return;
    // Goes through all the slots, not just the filled ones: a list of three must also remove
    // File4, or the old entry would return on the next read. A fifth path is left out here.
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString key = kRecentSection + QStringLiteral("File%1").arg(i);
        if (i <= files.size())
            m_store.setValue(key, files.at(i - 1));
        else
            m_store.remove(key);
    }
    store();
}

} // namespace klvr
