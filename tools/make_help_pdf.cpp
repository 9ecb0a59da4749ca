// Writes a help document of the application folder: the Markdown source in the tree laid
// out as an A4 PDF with Qt's own text layout, so that the build needs nothing else.
//
//   make_help_pdf <source.md> <document.pdf>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_help_pdf <source.md> <document.pdf>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_help_pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 11));
    document.setMarkdown(QString::fromUtf8(source.readAll()));
    if (document.isEmpty()) {
        std::fprintf(stderr, "make_help_pdf: %s is empty\n", argv[1]);
        return 1;
    }

    // Written beside the target and renamed over it once complete.
    const QString target = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString partial = target + QStringLiteral(".part");
    {
        QPdfWriter pdf(partial);
        pdf.setTitle(document.toPlainText().section(QLatin1Char('\n'), 0, 0));
        pdf.setCreator(QStringLiteral("Folianto"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                      QPageLayout::Millimeter));
        pdf.setResolution(300);
        document.print(&pdf);
    }
    QFile::remove(target);
    if (QFileInfo(partial).size() == 0 || !QFile::rename(partial, target)) {
        QFile::remove(partial);
        std::fprintf(stderr, "make_help_pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
