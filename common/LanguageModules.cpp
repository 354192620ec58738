#include "common/LanguageModules.h"

#include "common/DataFolders.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>

namespace klvr {
namespace {

const QString kLangFolder = QStringLiteral("lang");
const QString kLangSetting = QStringLiteral("Lang");

// A module's translation that never hands out an empty text: a module that lacks a text (or
// carries it blank) leaves the program's own English text in place instead of an empty menu
// item, button or message. The module's bytes are read once, from exactly the file named, and
// kept for the translator's lifetime.
class ModuleTranslator : public QTranslator {
public:
    bool loadFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_data = file.readAll();
        return load(reinterpret_cast<const uchar*>(m_data.constData()), static_cast<int>(m_data.size()));
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        return text.isEmpty() ? QString() : text; // null: the application falls back to the source
    }

private:
    QByteArray m_data;
};

// The module's own translation of string 16959; the program's own "Default" when it has none.
QString displayName(const QString& path)
{
    const QString ownText = loadString(str::Default);
    ModuleTranslator module;
    if (!module.loadFile(path))
        return ownText;
    const QString name = module.translate("klvr", sourceTextOf(str::Default), nullptr, -1);
    return name.isNull() ? ownText : name;
}

} // namespace

LanguageModules::LanguageModules() = default;

LanguageModules::~LanguageModules()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString LanguageModules::programFolder()
{
    return QCoreApplication::applicationDirPath();
}

bool LanguageModules::LoadLanguageModule(const QString& programFolder)
{
    m_nLangCode = kFirstCode;
    // The first folder that holds any module is the one: beside the program, else installed.
    QDir folder;
    QStringList files;
    for (const QString& candidate : dataFolderCandidates(programFolder, kLangFolder)) {
        folder.setPath(candidate);
        files = folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name);
        if (!files.isEmpty())
            break;
    }
    if (files.isEmpty())
        return false;
    m_folder = folder.path();
    for (const QString& file : files)
        m_mapLangFiles[m_nLangCode++] = file;
    for (const auto& [code, file] : m_mapLangFiles)
        m_mapLangNames[code] = displayName(folder.filePath(file));

    m_strLang = Settings().readString(kLangSetting, QString());
    if (m_strLang.isEmpty()) {
        m_strLang = QString::fromLatin1(kDefaultModule);
        m_nLangCode = kFirstCode;
    }
    bool found = false;
    for (const auto& [code, file] : m_mapLangFiles) {
        if (file == m_strLang) {
            m_nLangCode = code;
            found = true;
            break;
        }
    }
    // Only a module of the folder is loaded: a `Lang` naming anything else (another folder
    // through "../", a file that is gone) leaves the program's own texts in use.
    if (found) {
        auto translator = std::make_unique<ModuleTranslator>();
        if (translator->loadFile(folder.filePath(m_strLang))) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
        }
    }
    return true;
}

void LanguageModules::OnLanguage(int commandId)
{
    m_nLangCode = commandId + kCodeToCommand;
    const auto it = m_mapLangFiles.find(m_nLangCode);
    if (it != m_mapLangFiles.end())
        m_strLang = it->second;
    Settings().write(kLangSetting, m_strLang);
}

QString LanguageModules::language() const
{
    return m_translator ? m_translator->language() : QString();
}

QString LanguageModules::currentName() const
{
    const auto it = m_mapLangNames.find(m_nLangCode);
    return it == m_mapLangNames.end() ? QString() : it->second;
}

} // namespace klvr
