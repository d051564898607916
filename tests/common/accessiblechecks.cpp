#include "accessiblechecks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextEdit>

#include <utility>

namespace {

bool IsInputWidget(const QWidget* widget)
{
    if (qobject_cast<const QScrollBar*>(widget) || qobject_cast<const QHeaderView*>(widget))
        return false;
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
           || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

// A browse button's caption: dots alone say nothing of what it opens.
bool OnlyDots(const QString& text)
{
    static const QRegularExpression dots(QStringLiteral("^[.\\x{2026}\\s]+$"));
    return dots.match(text).hasMatch();
}

// What QFont::toString() writes: the family, then the point size, pixel
// size, style hint, weight and the switches, all separated by commas.
bool ReadsAsFont(const QString& text)
{
    static const QRegularExpression font(
        QStringLiteral("^[^,]+,-?\\d+(\\.\\d+)?,-?\\d+,\\d+,\\d+(,-?\\d+(\\.\\d+)?){4,}"));
    return font.match(text).hasMatch();
}

// Why the name a screen reader gives the input of `face` says nothing of
// what it is; empty when it does.
QString NameProblem(QAccessibleInterface* face, QWidget* widget)
{
    const QString name = AccessibleFieldName(face);
    if (name.isEmpty())
        return QStringLiteral("no name");
    if (OnlyDots(name))
        return QStringLiteral("named only \"%1\"").arg(name);
    if (ReadsAsFont(name))
        return QStringLiteral("named by the font it shows: %1").arg(name);
    // A field's content is what it holds, not what it is. (An item view
    // reports its name as its value.)
    if (!qobject_cast<QAbstractButton*>(widget) && !qobject_cast<QAbstractItemView*>(widget)) {
        const QString value = face->text(QAccessible::Value).trimmed();
        if (!value.isEmpty() && name == value)
            return QStringLiteral("named by its value: %1").arg(name);
    }
    return QString();
}

QString Describe(const QObject* object)
{
    if (!object)
        return QStringLiteral("(item)");
    QString path = object->objectName();
    for (const QObject* up = object->parent(); up && path.isEmpty(); up = up->parent())
        if (!up->objectName().isEmpty())
            path = QStringLiteral("child of ") + up->objectName();
    return QStringLiteral("%1 (%2)").arg(path, QString::fromLatin1(object->metaObject()->className()));
}

void Walk(QAccessibleInterface* face, int depth, QStringList* problems, int* inputs)
{
    if (!face || !face->isValid() || depth > 64)
        return;
    QObject* object = face->object();
    for (const auto& [text, kind] : {std::pair{QAccessible::Name, "name"}, std::pair{QAccessible::Description, "description"}}) {
        const QString value = face->text(text);
        if (HoldsMarkup(value))
            problems->append(QStringLiteral("%1: %2 holds markup: %3").arg(Describe(object), QLatin1String(kind), value));
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && IsInputWidget(widget)) {
        ++*inputs;
        if (const QString problem = NameProblem(face, widget); !problem.isEmpty())
            problems->append(Describe(object) + QStringLiteral(": ") + problem);
    }
    // A combo box's list and line edit are its own parts, named by it.
    if (qobject_cast<QComboBox*>(widget))
        return;
    const int count = face->childCount();
    for (int i = 0; i < count; ++i)
        Walk(face->child(i), depth + 1, problems, inputs);
}

} // namespace

bool HoldsMarkup(const QString& text)
{
    // Only the tags Qt's rich text knows: a plain "<F5, F6>" or "<root>" is
    // text, and Qt shows it as such.
    static const QRegularExpression markup(
        QStringLiteral("<\\s*/?\\s*(!doctype|a|address|b|big|blockquote|body|br|center|cite|code|dd|dfn|div|dl|dt|em|"
                       "font|h[1-6]|head|hr|html|i|img|kbd|li|meta|nobr|ol|p|pre|qt|s|samp|small|span|strong|style|sub|"
                       "sup|table|tbody|td|tfoot|th|thead|title|tr|tt|u|ul|var)(\\s[^<>]*)?/?\\s*>"
                       "|&(#[0-9]+|#x[0-9a-f]+|lt|gt|amp|quot|apos|nbsp);"),
        QRegularExpression::CaseInsensitiveOption);
    return markup.match(text).hasMatch();
}

QString AccessibleFieldName(QAccessibleInterface* face)
{
    if (!face)
        return QString();
    QString name = face->text(QAccessible::Name).trimmed();
    if (auto* combo = qobject_cast<QComboBox*>(face->object()); combo && name == combo->currentText().trimmed())
        name.clear();
    if (!name.isEmpty())
        return name;
    for (const auto& [label, relation] : face->relations(QAccessible::Label)) {
        Q_UNUSED(relation);
        if (label && !(name = label->text(QAccessible::Name).trimmed()).isEmpty())
            return name;
    }
    return QString();
}

QStringList AccessibilityProblems(QWidget* root, int* inputsSeen)
{
    QStringList problems;
    int inputs = 0;
    Walk(QAccessible::queryAccessibleInterface(root), 0, &problems, &inputs);
    if (inputsSeen)
        *inputsSeen = inputs;
    return problems;
}
