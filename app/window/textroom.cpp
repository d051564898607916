#include "app/window/textroom.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>
#include <functional>

namespace {

// Works the width out again when what it depends on changes. One keeper
// per widget, found by its object name.
class TTextRoomKeeper : public QObject
{
public:
    TTextRoomKeeper(QWidget* widget, std::function<void()> apply)
        : QObject(widget)
        , mApply(std::move(apply))
    {
        setObjectName(QStringLiteral("tarnwellTextRoomKeeper"));
        widget->installEventFilter(this);
    }
    void SetApply(std::function<void()> apply) { mApply = std::move(apply); }
    void Apply() { mApply(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::Show:
            if (watched == parent())
                mApply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> mApply;
};

void KeepRoom(QWidget* widget, std::function<void()> apply)
{
    auto* keeper = widget->findChild<TTextRoomKeeper*>(QStringLiteral("tarnwellTextRoomKeeper"),
                                                       Qt::FindDirectChildrenOnly);
    if (keeper)
        keeper->SetApply(std::move(apply));
    else
        keeper = new TTextRoomKeeper(widget, std::move(apply));
    keeper->Apply();
}

void SetTextRoomWidths(QWidget* widget, int needed, int designedMaximum)
{
    if (widget->minimumWidth() != needed)
        widget->setMinimumWidth(needed);
    const int maximum = std::max(designedMaximum, needed);
    if (widget->maximumWidth() != maximum)
        widget->setMaximumWidth(maximum);
}

} // namespace

void KeepTextRoom(QAbstractSpinBox* spin)
{
    const int designed = spin->maximumWidth();
    KeepRoom(spin, [spin, designed] {
        // The spin box's own hint measures the ends of its range with its
        // font and adds the style's frame and buttons.
        SetTextRoomWidths(spin, spin->minimumSizeHint().width(), designed);
    });
}

void KeepTextRoom(QLabel* label, const QStringList& texts, int designedMaximum)
{
    KeepRoom(label, [label, texts, designedMaximum] {
        const QFontMetrics metrics = label->fontMetrics();
        int widest = 0;
        for (const QString& text : texts)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        const QMargins margins = label->contentsMargins();
        const int needed = widest + margins.left() + margins.right() + 2 * label->margin()
                           + std::max(0, label->indent());
        SetTextRoomWidths(label, needed, designedMaximum);
    });
}

int LineEditWidthFor(const QLineEdit* edit, const QString& text)
{
    // As QLineEdit's own size hint, with the text in place of its 17 x's:
    // the 2 px it keeps on either side, one for the cursor.
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins textMargins = edit->textMargins();
    const QMargins contents = edit->contentsMargins();
    const int width = metrics.horizontalAdvance(text) + 2 * 2 + 1 + textMargins.left() + textMargins.right()
                      + contents.left() + contents.right();
    const int height = std::max(metrics.height(), 14) + 2 + textMargins.top() + textMargins.bottom()
                       + contents.top() + contents.bottom();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), edit).width();
}

void KeepTextRoom(QLineEdit* edit, const QString& text)
{
    const int designed = edit->maximumWidth();
    KeepRoom(edit, [edit, text, designed] { SetTextRoomWidths(edit, LineEditWidthFor(edit, text), designed); });
}

void KeepTextRoom(QComboBox* combo)
{
    const int designed = combo->maximumWidth();
    KeepRoom(combo, [combo, designed] {
        // What the style takes from the combo's width besides its text (the
        // frame, the arrow, the pixel the label keeps on either side), at a
        // width where nothing is squeezed.
        constexpr int kProbeWidth = 1000;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.iconSize = combo->iconSize();
        option.rect = QRect(0, 0, kProbeWidth, std::max(combo->height(), combo->fontMetrics().height()));
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int extra = kProbeWidth - field.width() + 2;
        const QFontMetrics metrics = combo->fontMetrics();
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i) {
            const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
            widest = std::max(widest, metrics.horizontalAdvance(combo->itemText(i)) + icon);
        }
        SetTextRoomWidths(combo, widest + extra, designed);
    });
}
