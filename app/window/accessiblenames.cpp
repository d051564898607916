#include "app/window/accessiblenames.h"

#include <QChildEvent>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

namespace {

// The description last made from the widget's tip: while the widget's
// description is still this text, it is ours to replace.
constexpr char kTipDescriptionProperty[] = "tarnwellTipDescription";
// Marks the hidden label that names a combo box.
constexpr char kNameLabelProperty[] = "tarnwellNameLabel";

void DescribeByToolTip(QWidget* widget)
{
    const QString made = widget->property(kTipDescriptionProperty).toString();
    const QString current = widget->accessibleDescription();
    if (!current.isEmpty() && current != made)
        return;
    const QString tip = widget->toolTip();
    // A tool tip is shown as rich text exactly when Qt guesses it is.
    if (Qt::mightBeRichText(tip)) {
        const QString plain = PlainTextOf(tip);
        widget->setProperty(kTipDescriptionProperty, plain);
        widget->setAccessibleDescription(plain);
    } else if (!made.isEmpty()) {
        // A plain tip is read as it is.
        widget->setProperty(kTipDescriptionProperty, QVariant());
        widget->setAccessibleDescription(QString());
    }
}

class TToolTipDescriber : public QObject
{
public:
    explicit TToolTipDescriber(QWidget* root)
        : QObject(root)
    {
        Watch(root);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange && watched->isWidgetType()) {
            DescribeByToolTip(static_cast<QWidget*>(watched));
        } else if (event->type() == QEvent::ChildAdded) {
            // A widget being made is announced from its QWidget constructor,
            // a moved one with its children.
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType())
                Watch(static_cast<QWidget*>(child));
        }
        return false;
    }

private:
    void Watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        DescribeByToolTip(widget);
        for (QWidget* child : widget->findChildren<QWidget*>()) {
            child->installEventFilter(this);
            DescribeByToolTip(child);
        }
    }
};

} // namespace

void NameField(QWidget* field, const QString& name)
{
    if (!field)
        return;
    field->setAccessibleName(name);
    QWidget* parent = field->parentWidget();
    if (!qobject_cast<QComboBox*>(field) || !parent)
        return;
    // Qt looks for the label among the field's siblings. It has no object
    // name: it is no widget of the form.
    QLabel* label = nullptr;
    for (QLabel* sibling : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (sibling->buddy() == field && sibling->property(kNameLabelProperty).toBool())
            label = sibling;
    if (!label) {
        label = new QLabel(parent);
        label->setProperty(kNameLabelProperty, true);
        label->setTextFormat(Qt::PlainText);
        label->setBuddy(field);
        label->hide();
    }
    label->setText(name);
}

void DescribeToolTipsPlainly(QWidget* root)
{
    if (root)
        new TToolTipDescriber(root);
}

QString PlainTextOf(const QString& html)
{
    QString text = QTextDocumentFragment::fromHtml(html).toPlainText();
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}
