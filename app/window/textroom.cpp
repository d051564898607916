#include "app/window/textroom.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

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
    // A child whose font or style sheet counts too (a spin box's line edit).
    void Watch(QWidget* child)
    {
        if (!mWatched.contains(child)) {
            mWatched.append(child);
            child->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FontChange:
        case QEvent::StyleChange:
        case QEvent::Polish:
        case QEvent::Show:
            if (watched == parent() || mWatched.contains(watched))
                mApply();
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void()> mApply;
    QList<QObject*> mWatched;
};

TTextRoomKeeper* KeepRoom(QWidget* widget, std::function<void()> apply)
{
    auto* keeper = widget->findChild<TTextRoomKeeper*>(QStringLiteral("tarnwellTextRoomKeeper"),
                                                       Qt::FindDirectChildrenOnly);
    if (keeper)
        keeper->SetApply(std::move(apply));
    else
        keeper = new TTextRoomKeeper(widget, std::move(apply));
    keeper->Apply();
    return keeper;
}

void SetTextRoomWidths(QWidget* widget, int needed, int designedMaximum)
{
    if (widget->minimumWidth() != needed)
        widget->setMinimumWidth(needed);
    const int maximum = std::max(designedMaximum, needed);
    if (widget->maximumWidth() != maximum)
        widget->setMaximumWidth(maximum);
}

// The texts a spin box may show: the ends of its range as it writes them
// (prefix, suffix, decimals), and its special-value text.
QStringList SpinBoxTexts(const QAbstractSpinBox* spin)
{
    QStringList texts;
    if (const auto* d = qobject_cast<const QDoubleSpinBox*>(spin)) {
        for (double value : {d->minimum(), d->maximum()})
            texts << d->prefix() + d->textFromValue(value) + d->suffix();
    } else if (const auto* i = qobject_cast<const QSpinBox*>(spin)) {
        QLocale locale = i->locale();
        if (!i->isGroupSeparatorShown())
            locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
        for (int value : {i->minimum(), i->maximum()})
            texts << i->prefix() + locale.toString(value) + i->suffix();
    } else {
        texts << spin->text();
    }
    if (!spin->specialValueText().isEmpty())
        texts << spin->specialValueText();
    return texts;
}

// The width a spin box needs so that its line edit draws `textWidth` pixels
// whole: what the spin box's style takes (frame, buttons, the sheet's
// padding) and what the line edit's style takes (its own sheet's border and
// padding, its text margins, the 2 px QLineEdit keeps on either side), both
// measured at a width where nothing is squeezed.
int SpinBoxWidthFor(const QAbstractSpinBox* spin, const QLineEdit* edit, int textWidth)
{
    constexpr int kProbeWidth = 1000;
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.rect = QRect(0, 0, kProbeWidth, std::max(spin->height(), spin->minimumSizeHint().height()));
    option.frame = spin->hasFrame();
    option.buttonSymbols = spin->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxEditField;
    if (spin->buttonSymbols() != QAbstractSpinBox::NoButtons) {
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
        if (spin->hasFrame())
            option.subControls |= QStyle::SC_SpinBoxFrame;
    }
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect field =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, spin);
    const int room = LineEditTextRoom(edit, field.size());
    return kProbeWidth - room + textWidth;
}

// The frame option QLineEdit paints its panel with, over `rect`.
QStyleOptionFrame LineEditFrameOption(const QLineEdit* edit, const QRect& rect)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = rect;
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return option;
}

} // namespace

int LineEditTextRoom(const QLineEdit* edit, const QSize& size)
{
    // As QLineEdit paints: the style's contents rectangle of its panel
    // (with the style sheet's border and padding when a sheet applies),
    // less the text margins and the 2 px kept on either side.
    const QStyleOptionFrame option =
        LineEditFrameOption(edit, QRect(QPoint(0, 0), size).marginsRemoved(edit->contentsMargins()));
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins text = edit->textMargins();
    return contents.width() - text.left() - text.right() - 2 * 2;
}

void KeepTextRoom(QAbstractSpinBox* spin)
{
    const int designed = spin->maximumWidth();
    auto* edit = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    TTextRoomKeeper* keeper = KeepRoom(spin, [spin, edit, designed] {
        // The spin box's own hint leaves out what the line edit inside
        // takes around the text (a sheet's padding cut "-40.0" to "-40.(").
        int needed = spin->minimumSizeHint().width();
        if (edit) {
            const QFontMetrics metrics = edit->fontMetrics();
            int widest = 0;
            for (const QString& text : SpinBoxTexts(spin))
                widest = std::max(widest, metrics.horizontalAdvance(text));
            // One pixel more for the cursor, which QLineEdit keeps room for.
            needed = std::max(needed, SpinBoxWidthFor(spin, edit, widest + 1));
        }
        SetTextRoomWidths(spin, needed, designed);
    });
    if (edit)
        keeper->Watch(edit);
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
    const QStyleOptionFrame option = LineEditFrameOption(edit, edit->rect());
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
