// What an installation of KLVR holds, relative to its prefix: the install and package tests
// compare the files they find with this list, so nothing is missing and nothing extra (a
// test program, a fixture, a test plugin) is ever shipped.
#pragma once

#include <QDir>
#include <QStringList>

namespace klvr::test {

// `buildBin` is the build's bin/ folder: the language modules installed are the ones built.
inline QStringList installedFiles(const QString& buildBin)
{
    QStringList files = {
        "bin/klvr",
        "bin/klvr-tool",
        "share/applications/com.kelvara.KLVR.desktop",
        "share/doc/klvr/changelog.gz",
        "share/doc/klvr/copyright",
        "share/klvr/manual/manual.css",
        "share/man/man1/klvr.1.gz",
        "share/man/man1/klvr-tool.1.gz",
        "share/metainfo/com.kelvara.KLVR.metainfo.xml",
        "share/mime/packages/com.kelvara.KLVR.xml",
        "share/thumbnailers/klvr.thumbnailer",
    };
    for (const char* context : {"apps/com.kelvara.KLVR", "mimetypes/application-x-klvr-workspace"}) {
        files << QStringLiteral("share/icons/hicolor/scalable/%1.svg").arg(QLatin1String(context));
        for (int size : {48, 128, 256})
            files << QStringLiteral("share/icons/hicolor/%1x%1/%2.png").arg(size).arg(QLatin1String(context));
    }
    for (const QString& module : QDir(buildBin + QStringLiteral("/lang")).entryList({"*.qm"}, QDir::Files))
        files << QStringLiteral("share/klvr/lang/") + module;
    for (const char* language : {"en", "de"}) {
        files << QStringLiteral("share/klvr/manual/%1/index.html").arg(QLatin1String(language));
        for (const char* shot : {"start-choice", "main-window", "combined", "watermarks", "save-image", "max-image-size",
                                  "face-panel", "face-points"})
            files << QStringLiteral("share/klvr/manual/%1/images/%2.png").arg(QLatin1String(language), QLatin1String(shot));
    }
    files.sort();
    return files;
}

} // namespace klvr::test
