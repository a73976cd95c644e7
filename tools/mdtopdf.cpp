// mdtopdf: turns a Markdown page with its pictures into a PDF, at build time, with Qt alone, so the user
// guide needs no document toolchain. Pictures are read relative to the Markdown file.
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>
#include <QUrl>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <algorithm>
#include <cstdio>

namespace {

// Pictures wider than the text area are drawn at its width.
void ScalePictures(QTextDocument& doc, qreal width) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat()) {
                continue;
            }
            QTextImageFormat image = format.toImageFormat();
            const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
            const QImage picture = resource.value<QImage>();
            if (picture.isNull()) {
                std::fprintf(stderr, "mdtopdf: no picture %s\n", qPrintable(image.name()));
                continue;
            }
            // Printing works on a copy of the document, which keeps added resources but not loaded ones.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            const qreal w = std::min<qreal>(width, picture.width());
            image.setWidth(w);
            image.setHeight(picture.height() * w / picture.width());
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: mdtopdf IN.md OUT.pdf\n", stderr);
        return 2;
    }
    // No display is needed to lay out text.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mdtopdf: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString markdown = QString::fromUtf8(in.readAll());

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    writer.setResolution(150);
    writer.setTitle(QFileInfo(in).completeBaseName());
    writer.setCreator("Quorrel");

    QTextDocument doc;
    doc.setBaseUrl(QUrl::fromLocalFile(QFileInfo(in).absolutePath() + "/"));
    QFont font("DejaVu Sans");
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown);
    if (doc.toPlainText().trimmed().isEmpty()) {
        std::fprintf(stderr, "mdtopdf: %s holds no text\n", argv[1]);
        return 1;
    }
    // print() lays the text out on the writer's pages; pictures keep to the text's width there.
    const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
    ScalePictures(doc, page.width() * 96.0 / 72.0 - 2 * doc.documentMargin());
    doc.print(&writer);
    return 0;
}
