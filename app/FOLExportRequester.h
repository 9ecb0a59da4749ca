#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// What the slideshow dialog (kind 1) and the e-mail dialog (kind 2) give for an export and
// are told while it runs. The controller calls every member on the main thread; a dialog
// implements the members of its kind and leaves the others alone.
class FOLExportRequester {
public:
    virtual ~FOLExportRequester() = default;

    // --- the request ------------------------------------------------------------------------
    // The page thumbnail list: its count, which items are selected, how many are.
    virtual int listCount() const = 0;
    virtual bool isItemSelected(int item) const = 0;
    virtual int getSelectedItemCount() const = 0;
    virtual int exportDPI() const = 0;          // m_nDPI
    virtual QString fileType() const = 0;       // m_szFileType, a MIME type
    virtual QString fileExtension() const = 0;  // szExt, without the dot
    // The slideshow's m_szFilePath (the frames go to its "SlideShow_Temp"), the e-mail
    // dialog's strDirPath.
    virtual QString exportFolder() const = 0;

    // --- the slideshow dialog ----------------------------------------------------------------
    virtual void setGenerateEnabled(bool enabled) {}  // m_GenSS
    virtual void setTitle(const QString& title) {}    // the window's title
    // Pages handled and the status text.
    virtual void onUpdateProgressBar(int handled, const QString& text) {}
    // (1, 1) the run stopped; (0, 0) the frames are done and the slideshow can be built.
    virtual void onUpdateExport(int a, int b) {}
    virtual void onCancel() {}
    virtual int getssMovieState() const { return 0; }  // 1: a movie is made
    virtual QString getSSPath() const { return {}; }   // the finished slideshow
    // Runs then once the slideshow is built from the frames (never when that failed); by
    // default at once.
    virtual void whenSlideShowBuilt(std::function<void()> then) { then(); }

    // --- the e-mail dialog -------------------------------------------------------------------
    virtual void setPageProgressMaximum(int maximum) {}  // m_pPageProgressBar
    // Shows the stop button and hides the start button, or the other way round.
    virtual void showStopButton(bool stopShown) {}
    // (0, 1) a page was not exported; (-1, 3) the page's composition starts; (index, 3)
    // the page is done.
    virtual void onUpdateProgressBar(int value, int code) {}
    // A page starts: the total bar gets nSteps, the page text status and count.
    virtual void onPageProgress(int nSteps, const QString& szStatus, const QString& szCount) {}
    // onUpdateExport above: (0, 0) the run has ended and its mail follows; (1, 1) it stopped
    // (the user, a page that failed, a full disk) and nothing is mailed.
    // The image files made, in page order, ready to be mailed.
    virtual void onThreadCompleteEMail(const QStringList& files) {}
};

// The export and order dialog's side of an order export: the basket, its progress bar
// and texts, and the order's continuation. Main thread only.
class FOLOrderExportRequester {
public:
    virtual ~FOLOrderExportRequester() = default;

    // One entry per basket product: its name, its album file, its order folder.
    virtual QStringList arrAddName() const = 0;
    virtual QStringList arrAddPath() const = 0;
    virtual QStringList arrAddOrderPath() const = 0;
    virtual int deliveryMode() const = 0;  // m_mode

    // The page progress bar (m_pUploadSaveOrderProgressBar): its range, made determinate
    // and animated; advanced by one per page; hidden when the pages are written.
    virtual void startProgress(int minimum, int maximum) {}
    virtual void advanceProgress(double step) {}
    virtual void hideProgress() {}
    virtual void setPageDisplay(const QString& text) {}  // otlOrderPageDisplay
    virtual void hidePageDisplay() {}
    virtual void setStatusText(const QString& text) {}   // otlUploadSaveOrderText
    virtual void enableCloseButton() {}
    // Writes the order description; false when it could not be written (the order stops).
    virtual bool createOrderXml() { return true; }
    virtual void orderProcess() {}
};
