#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// The three read-only information windows of the album designer: image, page and
// project information. The controller computes every text; a window lays the texts out,
// grows with a long file name or folder so that it stays readable, and runs modally until
// OK or close.

// A rectangle of the window's own layout maths: points, origin at the bottom left.
struct FOLInfoRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// Lines a text of width w wraps onto beyond its first when lines hold L points.
int FOLInfoExtraLines(double w, int L);

// The widening of the image window over its three calls (mask line, frame line, file
// name): thresholds 280 and 500 points, widening 300, wrap width 630.
struct FOLImageInfoSizing {
    FOLInfoRect frame;          // F: the window
    FOLInfoRect alphapath;      // the first extra line's value field
    FOLInfoRect frmPath;        // the frame line's value field below a mask line
    FOLInfoRect otlframe;       // its caption
    FOLInfoRect imagefileName;  // the file-name value field
    bool m_blsAlphaSet = false;
    bool m_blIsmodifyWin = false;
    int iMulfactalpha = 0, iMulfact = 0, iMulfactfrm = 0;
    int ioffsetfrm = 0, ioffsetalpha = 0;

    // w and h: the text's width and height.
    void sizeAlpha(double w, double h);
    void sizeFrame(double w, double h);
    void sizeFileName(double w, double h);
};

// The page and project windows' widening: thresholds 230 and 500, widening 300, wrap 580.
struct FOLPageInfoSizing {
    FOLInfoRect window;
    FOLInfoRect projName;
    FOLInfoRect projPath;
    FOLInfoRect otlProjPath;  // the path caption
    bool widened = false;

    void sizeName(double w, double h);
    void sizePath(double w, double h);
};

// How wide and high a text is drawn: "Lucida Grande" at the system font size (its
// stand-in where it is missing). Tests give their own.
using FOLTextMeasure = std::function<QSizeF(const QString&)>;
FOLTextMeasure FOLInfoTextMeasure();

class FOLMacImageInfoPanel : public QDialog {
    Q_OBJECT
public:
    explicit FOLMacImageInfoPanel(QWidget* parent = nullptr, FOLTextMeasure measure = FOLInfoTextMeasure());
    void showWindow();
    void setAlpha(const QString& maskPath);
    void setFrameData(const QString& framePath);
    // Sizes the file-name line, fills the values and runs the window modally.
    void showImageInfo(const QString& path, const QString& dimensions, const QString& dpi);
    // The same without the modal run.
    void fillImageInfo(const QString& path, const QString& dimensions, const QString& dpi);
    const FOLImageInfoSizing& sizing() const { return m_sizing; }

private:
    void layOut();

    FOLTextMeasure m_measure;
    FOLImageInfoSizing m_sizing;
    bool m_frameSet = false;
    // The whole paths, shortened in their labels: the file's, and the mask's or frame's on the
    // first extra line and the frame's below a mask.
    QString m_imagePath, m_alphaLine, m_frameLine;
    QLabel *otlCfilename, *imagefileName, *otlCdimension, *imageDimension, *otlCdpi, *imageDpi;
    QLabel *alphaShape, *alphapath, *otlframe, *frmPath;
    QPushButton* otlOkButton;
};

// The page and project windows share their layout: caption and value rows, name and path
// first, then the other values.
class FOLMacInfoRowsPanel : public QDialog {
    Q_OBJECT
public:
    const FOLPageInfoSizing& sizing() const { return m_sizing; }
    // The value shown in a row, by its field name ("projName", "projDpi", …).
    QString value(const QString& field) const;
    void showWindow();

protected:
    FOLMacInfoRowsPanel(QWidget* parent, FOLTextMeasure measure, const QString& titleKey,
                        const QList<QPair<QString, QString>>& rows);  // field name, caption key
    void fillNameAndPath(const QString& name, const QString& path);
    void setValue(const QString& field, const QString& text);
    void layOut();

private:
    FOLTextMeasure m_measure;
    FOLPageInfoSizing m_sizing;
    QList<QPair<QLabel*, QLabel*>> m_rows;  // caption, value
    QStringList m_fields;
    QString m_path;  // whole, shortened in its row
    QPushButton* otlTok;
};

class FOLMacPageInfoPanel : public FOLMacInfoRowsPanel {
    Q_OBJECT
public:
    explicit FOLMacPageInfoPanel(QWidget* parent = nullptr, FOLTextMeasure measure = FOLInfoTextMeasure());
    void showPageInfo(const QString& name, const QString& path, const QString& pageNo, const QString& photos,
                      const QString& dimensions, const QString& dpi);
    void fillPageInfo(const QString& name, const QString& path, const QString& pageNo, const QString& photos,
                      const QString& dimensions, const QString& dpi);
};

class FOLMacProjectInfoPanel : public FOLMacInfoRowsPanel {
    Q_OBJECT
public:
    explicit FOLMacProjectInfoPanel(QWidget* parent = nullptr, FOLTextMeasure measure = FOLInfoTextMeasure());
    // The version stored in the open album, shown with the other values.
    void setAlbumVersion(const QString& version) { m_version = version; }
    void showProjectInfo(const QString& name, const QString& path, const QString& pages, const QString& photos,
                         const QString& size, const QString& dimensions, const QString& dpi);
    void fillProjectInfo(const QString& name, const QString& path, const QString& pages, const QString& photos,
                         const QString& size, const QString& dimensions, const QString& dpi);

private:
    QString m_version;
};
