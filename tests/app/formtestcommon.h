#pragma once

#include <QColor>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

// Helpers every form test shares (the main window's and the dialogs').
namespace FormTest {

// The widget or layout under `root` with this object name; fails the test
// when there is none or more than one.
inline QObject* Find(QObject* root, const QString& name)
{
    const QList<QObject*> found = root->findChildren<QObject*>(name);
    if (found.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 objects named %2").arg(found.size()).arg(name)), __FILE__,
                     __LINE__);
        return nullptr;
    }
    return found.first();
}

template <class T>
T* FindAs(QObject* root, const QString& name)
{
    return qobject_cast<T*>(Find(root, name));
}

// The text uic generated for the form (the build passes its path as
// TARNWELL_FORM_HEADER), to read declaration and creation order as uic
// wrote them.
inline QString GeneratedFormCode()
{
#ifdef TARNWELL_FORM_HEADER
    QFile file(QStringLiteral(TARNWELL_FORM_HEADER));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
#else
    return QString();
#endif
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
