#pragma once

#include "formtree.h"
#include "tests/app/formtestcommon.h"
#include "ui_mainwindow.h"

#include <QColor>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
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

// The form's button shortcuts as this system reads them (Meta of the
// design becomes Ctrl), for any window that carries the form.
inline void AddShortcutRows()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("DestDirBt") << QStringLiteral("DestDirBt") << QKeySequence(Qt::CTRL | Qt::Key_D);
    QTest::newRow("AddSourFileBt") << QStringLiteral("AddSourFileBt")
                                   << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O);
    QTest::newRow("DelSourFileBt") << QStringLiteral("DelSourFileBt") << QKeySequence(Qt::Key_Delete);
    QTest::newRow("ClearSourFileBt") << QStringLiteral("ClearSourFileBt") << QKeySequence(Qt::CTRL | Qt::Key_Delete);
    QTest::newRow("AddSourFileDirBt") << QStringLiteral("AddSourFileDirBt")
                                      << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
}

} // namespace FormTest
