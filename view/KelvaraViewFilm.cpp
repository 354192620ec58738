// The view's File > "Export Film...": the film's choices, the file, and the film written
// under a progress bar whose Cancel leaves no file behind.
#include "view/KelvaraView.h"

#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/KelvaraDoc.h"
#include "film/FilmExport.h"
#include "film/FilmFrames.h"
#include "ui/FilmDialog.h"
#include "ui/UiPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QProgressDialog>

// Collects the film's options and a target path, then writes the film synchronously, with a
// callback that drives the progress dialog and carries a cancel back to the writer. Leaving either
// dialog ends the export before anything is written.
void CKelvaraView::OnExportFilm()
{
    if (!m_doc.isLoaded())
        return;
    klvr::FilmDialog dialog(m_doc.original()->size(), m_filmOptions, this);
    if (m_prompt.exec(dialog) != QDialog::Accepted)
        return;
    // Stored before the path is asked for, so the choices survive a cancelled file dialog or a
    // rejected extension.
    m_filmOptions = dialog.options();
    const QString path = m_prompt.saveFileName(klvr::loadString(klvr::str::FilmTitle),
                                               klvr::loadString(klvr::str::FilmFilter), QStringLiteral("webm"));
    if (path.isEmpty())
        return;
    if (!klvr::film::formatForPath(path)) {
        m_prompt.message(klvr::Prompt::Icon::Error,
                         klvr::formatString(klvr::loadString(klvr::str::FilmWrongExtension), QDir::toNativeSeparators(path)));
        return;
    }
    const klvr::film::FilmFrames frames(m_doc);
    QProgressDialog progress(klvr::loadString(klvr::str::FilmProgress), QCoreApplication::translate("klvr", "Cancel"), 0,
                             klvr::film::frameCount(m_filmOptions), this);
    progress.setObjectName(QStringLiteral("filmProgress"));
    progress.setWindowTitle(klvr::loadString(klvr::str::FilmTitle));
    // Blocks input to the view's window, so events handled during the export cannot start a second
    // one from there.
    progress.setWindowModality(Qt::WindowModal);
    // Shows the dialog at once instead of after Qt's default delay.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    QString reason;
    const klvr::film::FilmResult result = klvr::film::writeFilm(
        frames, path, m_filmOptions,
        [&progress](int done, int) {
            progress.setValue(done);
            // Delivers a pending click on Cancel, so the check below sees it in this same call.
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        },
        &reason);
    progress.reset();
    // Only a failure is reported; a cancel was the user's own choice and ends silently.
    if (result == klvr::film::FilmResult::Failed)
        m_prompt.message(klvr::Prompt::Icon::Error,
                         klvr::formatString(klvr::loadString(klvr::str::FilmSaveFailed), QDir::toNativeSeparators(path))
                             + QLatin1Char('\n') + reason);
}
