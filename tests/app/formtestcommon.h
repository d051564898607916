#pragma once

#include <QColor>
#include <QFile>
#include <QLayout>
#include <QList>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QSizePolicy>
#include <QString>
#include <QVariant>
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

// A QSizePolicy::Policy by its enumerator name ("Expanding").
inline QSizePolicy::Policy PolicyByName(const QString& name)
{
    const QMetaEnum e = QMetaEnum::fromType<QSizePolicy::Policy>();
    return QSizePolicy::Policy(e.keyToValue(name.toLatin1().constData()));
}

// The item of `layout` that holds the widget or layout `object`.
inline QLayoutItem* ItemOf(QLayout* layout, QObject* object)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == object || item->layout() == object)
            return item;
    }
    return nullptr;
}

// One call of a by-name slot of a test host: the slot, and the object and
// signal that made it.
struct TSlotCall
{
    QString Slot;    // normalised slot signature, e.g. "on_PauseBt_clicked(bool)"
    QString Sender;  // object name of the sender
    QString Signal;  // normalised signal signature of the sender
    bool operator==(const TSlotCall& other) const
    {
        return Slot == other.Slot && Sender == other.Sender && Signal == other.Signal;
    }
};

// What a host's slot records: pass the host's sender() and
// senderSignalIndex() (both protected, so the host calls this).
inline TSlotCall RecordedCall(const char* slot, const QObject* sender, int signalIndex)
{
    TSlotCall call;
    call.Slot = QString::fromLatin1(QMetaObject::normalizedSignature(slot));
    if (sender) {
        call.Sender = sender->objectName();
        call.Signal = QString::fromLatin1(sender->metaObject()->method(signalIndex).methodSignature());
    }
    return call;
}

// Emits a signal of up to two parameters with default values of their types.
inline bool EmitWithDefaults(QObject* object, const QMetaMethod& signal)
{
    if (signal.parameterCount() > 2)
        return false;
    QVariant values[2];
    QGenericArgument args[2];
    for (int i = 0; i < signal.parameterCount(); ++i) {
        values[i] = QVariant(signal.parameterMetaType(i));
        args[i] = QGenericArgument(signal.parameterMetaType(i).name(), values[i].constData());
    }
    return signal.invoke(object, Qt::DirectConnection, args[0], args[1]);
}

// The signatures of the slots named on_... that a class itself declares.
inline QSet<QString> DeclaredByNameSlots(const QMetaObject* meta)
{
    QSet<QString> declared;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Slot && method.name().startsWith("on_"))
            declared.insert(QString::fromLatin1(method.methodSignature()));
    }
    return declared;
}

} // namespace FormTest
