// The project refresh (every page read again, so that each file reference is located
// anew) and the validation window's log.
#include "FOLController.h"

#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "FOLDocument.h"

#include <QDebug>

void FOLController::onRefreshProject()
{
    if (m_windows)
        m_windows->showRefreshWindow();
}

bool FOLController::StartRefreshprojectprocess(const FOLProgress& progress)
{
    FOLDocument* current = getActiveDoc();
    if (!current || !m_ptrAlbumData)
        return false;
    const int index = m_ptrAlbumData->getIndex(current);
    if (index < 0)
        return false;
    const QString page = m_ptrAlbumData->get_LBM_ParentPath() + QLatin1Char('/') + m_ptrAlbumData->getProjectName() +
                         QLatin1Char('/') + m_ptrAlbumData->getPageNameFromLst(index) +
                         QString::fromStdString(getPageExt());
    std::string error;
    // Nothing is read again over changes that could not be kept.
    if (!current->customSave(page, error)) {
        qWarning().noquote() << "Folianto: the refresh stops; the page cannot be saved:" << QString::fromStdString(error);
        return false;
    }
    if (current->m_blTemplateFlag && !saveProject(*m_ptrAlbumData))
        qWarning().noquote() << "Folianto: the album cannot be saved:" << m_ptrAlbumData->lastSaveError();
    StartprocessforRefresh(progress);
    return true;
}

void FOLController::StartprocessforRefresh(const FOLProgress& progress)
{
    if (!m_ptrAlbumData)
        return;
    const int count = m_ptrAlbumData->getNoOfAlbumPages();
    if (progress)
        progress(0, count + 2);
    int index = std::max(0, m_ptrAlbumData->getIndex(getActiveDoc()));
    for (int step = 1; step <= count && m_ptrAlbumData; ++step) {
        // The page after the current one, from the last back to the first; opening it reads
        // its file again (an earlier copy with changes is saved first).
        index = (index + 1) % count;
        openPage(index);
        if (progress)
            progress(step, count + 2);
    }
}

void FOLController::ShowValidation()
{
    if (m_windows && m_ptrAlbumData)
        m_windows->showValidation(m_ptrAlbumData->getPageFolder() + QLatin1Char('/') +
                                  CAlbumManager::missingFilesLogName());
}
