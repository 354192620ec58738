// The per-user settings store: section "Settings" of the program's own INI file, written at
// once on every change. Cheap to create; make one where a value is read or written.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>

namespace klvr {

// The three watermark texts: top left, top right, bottom centre.
struct WatermarkTexts {
    QString topLeft;
    QString topRight;
    QString bottomCenter;
};

class Settings {
public:
    Settings();

    QString readString(const QString& name, const QString& fallback) const;
    int readInt(const QString& name, int fallback) const;
    void write(const QString& name, const QString& value);
    void write(const QString& name, int value);

    // The maximum image size, clamped into 100..4000 whatever was written into the store.
    int maxImageSize() const;
    // The watermark texts as stored ("BEFORE", "AFTER" and nothing by default).
    WatermarkTexts watermarks() const;

    // The parent folder the image-set Save dialog used last (`SavePath`); empty when none.
    QString savePath() const;
    void setSavePath(const QString& folder);

    // The recent-file list ("Recent File List", File1..File4), newest first.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    void removeRecentFile(const QString& path);

    // The memory the history of each job may hold (`HistoryBudgetMB`), in megabytes,
    // clamped into kHistoryBudgetMin..kHistoryBudgetMax.
    int historyBudgetMB() const;
    void setHistoryBudgetMB(int megabytes);

    QString fileName() const { return m_store.fileName(); }

    // Called with the settings file's name when a write could not be stored (a read-only
    // folder, a configuration path that is a file). Null: failures go unreported.
    using WriteFailureHandler = std::function<void(const QString& fileName)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);

    // For the whole process: settings are read, never written (a run from a script must not
    // change the user's settings or create the file). Writes are then silently dropped.
    static void setReadOnly(bool readOnly);

    static constexpr int kRecentFiles = 4;
    static constexpr int kMaxImageSizeDefault = 820;
    static constexpr int kMaxImageSizeMin = 100;
    static constexpr int kMaxImageSizeMax = 4000;
    static constexpr int kHistoryBudgetDefault = 1024;
    static constexpr int kHistoryBudgetMin = 16;
    static constexpr int kHistoryBudgetMax = 1 << 20;

private:
    void writeRecentFiles(const QStringList& files);
    // Writes pending changes to the file and reports a failure.
    void store();

    QSettings m_store;
};

} // namespace klvr
