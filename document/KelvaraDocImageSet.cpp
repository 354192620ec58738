// The job's image sets: "Save image", "Save image as", opening a set folder, the combined
// picture and the close question.
#include "document/KelvaraDoc.h"

#include "common/FrameState.h"
#include "common/Prompt.h"
#include "common/Settings.h"
#include "common/StringIds.h"
#include "common/StringTable.h"
#include "document/BusyCursor.h"
#include "document/CombinedPicture.h"
#include "document/ImageSet.h"

#include <QDir>
#include <QFileInfo>

using klvr::Prompt;

// Works on the two pictures as they are now and stores nothing, so each call builds the combined
// picture again. Without both pictures the result is a null QImage.
QImage CKelvaraDoc::BuildCombinedPicture() const
{
    if (!m_pOriginal || !m_pEdited)
        return {};
    return klvr::BuildCombinedPicture(*m_pOriginal, *m_pEdited,
                                      {m_frame.wmTopLeft(), m_frame.wmTopRight(), m_frame.wmBottomCenter()});
}

// Reports its own failures, so callers must not show a second message. Path, title and modified
// flag are left to the callers, which change them only when this returns true.
bool CKelvaraDoc::writeImageSet(const QString& folder, QSize size, QSize combinedSize)
{
    klvr::imageset::WriteResult result;
    {
        // The block ends the busy cursor's life before the error message below can open.
        const klvr::BusyCursor busy;
        result = klvr::imageset::writeSet(folder, klvr::imageset::namePart(m_strName),
                                          {*m_pOriginal, *m_pEdited, BuildCombinedPicture(), size, combinedSize});
    }
    if (result.ok())
        return true;
    QStringList lines;
    // Each failed file adds one line with its reason, and all lines go into a single message.
    for (const auto& failure : result.failures)
        lines << klvr::formatString(klvr::loadString(klvr::str::FileSaveFailed), failure.file) + QLatin1Char(' ')
                     + failure.reason;
    m_prompt.message(Prompt::Icon::Error, lines.join(QLatin1Char('\n')));
    return false;
}

void CKelvaraDoc::OnSaveImageAs()
{
    if (!isLoaded())
        return;
    const QSize size = m_pOriginal->size();
    const auto choice = m_prompt.imageSetDialog(
        {klvr::imageset::suggestedFolderName(m_strName), size, klvr::combinedSize(size)});
    if (!choice)
        return;

    const QString folder = QDir::cleanPath(choice->savePath + QLatin1Char('/') + choice->folderName);
    // Only an existing folder leads to the question. A plain file of that name goes on to mkdir,
    // which fails, and the user gets the error message.
    if (QFileInfo(folder).isDir()) {
        if (m_prompt.message(Prompt::Icon::Question,
                             klvr::formatString(klvr::loadString(klvr::str::FolderExists), folder), Prompt::Buttons::YesNo)
            != Prompt::Answer::Yes)
            return;
    } else if (!QDir(choice->savePath).mkdir(choice->folderName)) {
        // Only the last component is made: the parent must exist.
        m_prompt.message(Prompt::Icon::Error, klvr::formatString(klvr::loadString(klvr::str::CannotCreateFolder), folder));
        return;
    }

    if (!writeImageSet(folder, choice->size, choice->combinedSize))
        return; // path, title and modified flag stay: the job is not saved
    m_strPathName = folder;
    m_strTitle = folder;
    emit titleChanged(m_strTitle);
    klvr::Settings().addRecentFile(folder);
    m_prompt.message(Prompt::Icon::Information, klvr::formatString(klvr::loadString(klvr::str::FilesSaved), folder));
    SetModifiedFlag(false);
}

void CKelvaraDoc::OnSaveImage()
{
    if (!isLoaded())
        return;
    // An empty path, a folder since removed, or a path that names a file, such as an opened
    // workspace, has no folder to write into, so the user is asked for one.
    if (m_strPathName.isEmpty() || !QFileInfo(m_strPathName).isDir()) {
        OnSaveImageAs();
        return;
    }
    if (writeImageSet(m_strPathName, {}, {}))
        SetModifiedFlag(false);
}

bool CKelvaraDoc::OpenImageSet(const QString& folder)
{
    using Error = klvr::imageset::ReadResult::Error;
    klvr::imageset::ReadResult set;
    {
        const klvr::BusyCursor busy;
        set = klvr::imageset::readSet(folder, m_frame.maxImageSize());
    }
    // Zero stands for a successful read; the other cases put a string id here.
    int message = 0;
    switch (set.error) {
    case Error::None: break;
    case Error::NoBefore: message = klvr::str::NoBeforeImage; break;
    case Error::NoAfter: message = klvr::str::NoAfterImage; break;
    case Error::Undecodable: message = klvr::str::LoadFailed; break;
    }
    if (message != 0) {
        QString text = klvr::formatString(klvr::loadString(message), folder);
        // Which member failed, and why.
        if (!set.failedFile.isEmpty()) {
            QString why = klvr::failureMessage(set.failedFile, set.failure);
            // The file is named in front only when the reason does not mention it already.
            if (!why.contains(set.failedFile))
                why = set.failedFile + QStringLiteral(": ") + why;
            text += QLatin1Char('\n') + why;
        }
        m_prompt.message(Prompt::Icon::Error, text);
        return false;
    }
    // Up to here only the local set was filled, so a failed read leaves the open job as it was.
    setPictures(set.original, set.edited);
    m_strName = set.name;
    SetModifiedFlag(false);
    afterNewPicture();
    setPathName(folder);
    return true;
}

// True lets the caller go on: at once for an unmodified job, otherwise as the user's answer
// decides.
bool CKelvaraDoc::SaveModified()
{
    if (!IsModified())
        return true;
    return m_prompt.confirmClose(m_strTitle);
}
