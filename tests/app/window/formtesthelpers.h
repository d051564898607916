#pragma once

#include "formtree.h"
#include "ui_mainwindow.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

// Helpers the main window form tests share.
namespace FormTest {

// A plain window with the form on it.
struct TForm
{
    QMainWindow window;
    Ui_MainWindow ui;
    TForm() { ui.setupUi(&window); }
};

// The widget or layout of the form with this object name; fails the test
// when there is none or more than one.
inline QObject* Find(QObject* window, const QString& name)
{
    const QList<QObject*> found = window->findChildren<QObject*>(name);
    if (found.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 objects named %2").arg(found.size()).arg(name)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return found.first();
}

template <class T>
T* FindAs(QObject* window, const QString& name)
{
    return qobject_cast<T*>(Find(window, name));
}

inline QImage Normalised(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture stored at a resource path, at its own size.
inline QImage ResourcePicture(const QString& path)
{
    return Normalised(QImage(path));
}

// True when the icon draws exactly the picture stored at `path`.
inline bool IconShows(const QIcon& icon, const QString& path)
{
    const QImage expected = ResourcePicture(path);
    if (expected.isNull() || icon.isNull())
        return false;
    return Normalised(icon.pixmap(expected.size()).toImage()) == expected;
}

inline bool PixmapShows(const QPixmap& pixmap, const QString& path)
{
    const QImage expected = ResourcePicture(path);
    return !expected.isNull() && Normalised(pixmap.toImage()) == expected;
}

// The text uic generated for the form (the build passes its path), to read
// declaration and creation order as uic wrote them.
inline QString GeneratedFormCode()
{
    QFile file(QStringLiteral(TARNWELL_FORM_HEADER));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Data rows of the guide labels: label, caption, path.
inline void AddGuideRows()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    for (const FormTree::TGuide& g : FormTree::kGuides)
        QTest::newRow(g.label) << QString::fromLatin1(g.label) << QString::fromLatin1(g.caption)
                               << QString::fromLatin1(g.path);
}

// One link of a rich text: its address, text, and how the text is drawn.
struct TAnchor
{
    QString href;
    QString text;
    bool underlined = false;
    QColor colour;
};

// The links of a rich text in order; neighbouring pieces of one link join.
inline QList<TAnchor> Anchors(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    QList<TAnchor> anchors;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            if (!anchors.isEmpty() && anchors.last().href == format.anchorHref()) {
                anchors.last().text += it.fragment().text();
                continue;
            }
            anchors.append({format.anchorHref(), it.fragment().text(), format.fontUnderline(),
                            format.foreground().color()});
        }
    }
    return anchors;
}

} // namespace FormTest
