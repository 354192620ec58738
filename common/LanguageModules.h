// The interface language modules: one translation file (.qm) per language in the folder
// "lang" beside the program. At start-up the modules are found, each one's display name is
// read (its translation of string 16959, "Default"), and the one the setting `Lang` names
// becomes the translation of every text for the rest of the run. Choosing another language
// only stores its file name for the next start.
#pragma once

#include <QString>

#include <map>
#include <memory>

class QTranslator;

namespace klvr {

class LanguageModules {
public:
    static constexpr int kFirstCode = 80000;
    // A code used as a command id keeps its low 16 bits: 80000 + i becomes 14464 + i.
    static constexpr int kCodeToCommand = 65536;
    static constexpr const char* kDefaultModule = "klvrENU.qm";

    LanguageModules();
    ~LanguageModules(); // takes the module's translation out of the application again

    LanguageModules(const LanguageModules&) = delete;
    LanguageModules& operator=(const LanguageModules&) = delete;

    // The folder that holds the program's own file (never the working folder).
    static QString programFolder();

    // Finds the modules in `programFolder`/lang (by file name, sorted), or where that holds
    // none in `programFolder`/../share/klvr/lang, reads their names, reads `Lang` and installs
    // the module it names. False when neither folder holds a module: `Lang` is then not read
    // and the program's own texts stay in use.
    bool LoadLanguageModule(const QString& programFolder = LanguageModules::programFolder());

    // Carries out the choice of the language command `commandId` (14464 + index): stores the
    // module's file name in `Lang`. The running interface does not change.
    void OnLanguage(int commandId);

    // The display name of the current language, empty when no module of the folder is current.
    QString currentName() const;
    // Whether a module's translation is in use.
    bool isInstalled() const { return m_translator != nullptr; }
    // The language the module in use translates into ("de_DE"); empty when none is in use.
    QString language() const;
    // The folder the modules were found in; empty when none was found.
    QString folder() const { return m_folder; }

    int m_nLangCode = kFirstCode;
    std::map<int, QString> m_mapLangFiles; // code -> bare file name, in discovery order
    std::map<int, QString> m_mapLangNames; // code -> display name
    QString m_strLang;

private:
    std::unique_ptr<QTranslator> m_translator;
    QString m_folder;
};

} // namespace klvr
