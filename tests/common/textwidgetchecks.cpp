/*
 * Checks the texts of a shown window by measuring them again outside the widgets. CheckTextWidgets
 * grabs the window once, walks its visible widgets and lets a collector for each widget class turn
 * the texts into TTextItem records. A second pass compares the width each line needs with the room
 * it has, and its colours with the grabbed pixels around it. The collectors never report failures
 * themselves: a room left at -1 skips the clipping check, and an empty colour list skips the
 * contrast check. The window must be on screen first, since hidden widgets are passed over. The
 * screenshot helpers at the end work without the checks.
 */
#include "textwidgetchecks.h"

#include "guitest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QStyleOptionTab>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// One text as a widget draws it.
struct TTextItem
{
    // For a header this is its viewport, not the header itself; CheckTextWidgets goes back to the
    // header when it needs the name, the enabled state or the eliding property.
    QWidget* surface = nullptr; // the widget the text is painted on
    QString part;               // "tab 2", "section 0"; empty for the widget itself
    QString text;
    int room = -1;              // width available to one line; -1: not checked for clipping
    int needed = 0;             // width the line needs
    QRect textRect;             // where the text is painted, in `surface` coordinates
    // Left empty when another widget's item already covers the contrast, as for a spin box and its
    // inner line edit.
    QList<QColor> colours;      // colours of the text (a rich text may have several)
    QString longest;            // the widest text the widget may show, when not `text`
};

// Picks the palette group that goes with the widget's present state. Disabled is tested first,
// because a disabled widget in an active window is still drawn disabled. The result depends on
// whether the window is active when the check runs.
QPalette::ColorGroup GroupOf(const QWidget* widget)
{
    if (!widget->isEnabled())
        return QPalette::Disabled;
    return widget->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
}

QColor RoleColour(const QWidget* widget, QPalette::ColorRole role)
{
    return widget->palette().color(GroupOf(widget), role);
}

// Places a text of the given size inside `area`, mirrored for right-to-left widgets. The size is
// cut to the area first, so that a clipped text keeps its rectangle inside: a 120 px text in an 80
// px area gives an 80 px wide rectangle. Background() samples around this rectangle.
QRect Aligned(const QWidget* widget, Qt::Alignment alignment, QSize size, const QRect& area)
{
    size.setWidth(std::min(size.width(), area.width()));
    size.setHeight(std::min(size.height(), area.height()));
    return QStyle::alignedRect(widget->layoutDirection(), alignment, size, area);
}

// A widget without the property gives an invalid QVariant, which reads as false, so widgets are
// checked for clipping unless they opt out.
bool ElidesByDesign(const QWidget* widget)
{
    return widget->property(kElidesByDesignProperty).toBool();
}

// Works out the label's text area as QLabel does: the contents rectangle, less the margin on all
// sides, less the indent on the side the text is aligned to. Rich text is then measured through a
// QTextDocument and plain text through the font metrics.
void CollectLabel(QLabel* label, QList<TTextItem>* items)
{
    // A label showing a picture or a movie draws no text, so there is nothing to measure.
    if (!label->pixmap().isNull() || label->movie() || label->text().isEmpty())
        return;
    const QString text = label->text();
    QRect area = label->contentsRect();
    const int margin = label->margin();
    area.adjust(margin, margin, -margin, -margin);
    int indent = label->indent();
    // A negative indent means QLabel chooses it: half the width of an "x" when the label has a
    // frame, none otherwise. With an "x" of 7 px the indent is 3 px.
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        // In a right-to-left layout AlignLeft means the right edge, so the alignment is resolved
        // before choosing the side. Horizontally centred text matches neither branch and gets no
        // indent.
        const Qt::Alignment horizontal = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
        if (horizontal & Qt::AlignLeft)
            area.setLeft(area.left() + indent);
        else if (horizontal & Qt::AlignRight)
            area.setRight(area.right() - indent);
    }

    TTextItem item;
    item.surface = label;
    // The fallback for rich text that names no colour, and the one colour of plain text.
    const QColor plain = RoleColour(label, label->foregroundRole());
    // AutoText leaves the choice to Qt::mightBeRichText, the same test QLabel uses, so both take
    // the same view of a given text.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        // The label lays its rich text out the same way, without margin.
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        const QString plainText = doc.toPlainText();
        item.text = plainText;
        // Markup holding nothing but white space or an image has no readable text, so no item is
        // added.
        if (plainText.trimmed().isEmpty())
            return;
        const bool singleLine = !label->wordWrap() && doc.blockCount() == 1
                                && !plainText.contains(QChar::LineSeparator);
        // Rounded up, since part of a pixel still needs a whole one: an ideal width of 80.2 needs
        // 81.
        item.needed = int(std::ceil(doc.idealWidth()));
        if (singleLine)
            item.room = area.width();
        // Goes through the runs of equal formatting in each paragraph, because one label may mix
        // several colours and each has to pass on its own.
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (fragment.text().trimmed().isEmpty())
                    continue;
                const QBrush brush = fragment.charFormat().foreground();
                // A run without a foreground brush names no colour and is drawn in the label's
                // own.
                const QColor colour = brush.style() != Qt::NoBrush ? brush.color() : plain;
                // Each colour is kept once, so that a label with many runs of one colour reports
                // it once.
                if (!item.colours.contains(colour))
                    item.colours.append(colour);
            }
        }
        // Wrapped text may fill the whole area, so the area stands in for its rectangle. Unwrapped
        // text gets a tight one, which keeps the sampled ring close to the letters.
        item.textRect = label->wordWrap()
                            ? area
                            : Aligned(label, label->alignment(),
                                      QSize(item.needed, int(std::ceil(doc.size().height()))), area);
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        // QLabel treats an ampersand as a mnemonic marker only when it has a buddy; without one
        // the character is drawn and counts towards the width.
        item.text = label->buddy() ? WithoutMnemonic(text) : text;
        const QStringList lines = item.text.split(QLatin1Char('\n'));
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // The widest line decides. For "Save\nSave as" this is the width of "Save as", and the
        // rectangle below is two lines high.
        item.needed = widest;
        // Wrapped or multi-line text keeps its room at -1: its width is still used to place the
        // rectangle but is not checked for clipping.
        if (lines.size() == 1 && !label->wordWrap())
            item.room = area.width();
        item.colours.append(plain);
        item.textRect = label->wordWrap() ? area
                                          : Aligned(label, label->alignment(),
                                                    QSize(widest, metrics.height() * int(lines.size())), area);
    }
    items->append(item);
}

// Width an icon takes from the text beside it: the icon and a gap of 4 px, so a 16 px icon costs
// 20 px. A null icon costs nothing.
int IconRoom(const QIcon& icon, QSize iconSize)
{
    return icon.isNull() ? 0 : iconSize.width() + 4;
}

// Asks the style for the contents rectangle of the button's class, using a style option filled
// from the button, and takes off what the icon and menu arrow use. Other kinds of button reach the
// last branch and add no item, since their painting is not known here.
void CollectButton(QAbstractButton* button, QList<TTextItem>* items)
{
    TTextItem item;
    item.surface = button;
    item.text = WithoutMnemonic(button->text());
    if (item.text.isEmpty())
        return;
    const QFontMetrics metrics = button->fontMetrics();
    item.needed = metrics.horizontalAdvance(item.text);
    QStyle* style = button->style();
    QRect area;
    Qt::Alignment alignment = Qt::AlignCenter;
    QPalette::ColorRole role = QPalette::ButtonText;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        // The style takes its frame and padding off here. The icon and the menu arrow share what
        // is left with the text, so they are subtracted separately below.
        area = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        area.setWidth(area.width() - IconRoom(push->icon(), push->iconSize()));
        if (push->menu())
            area.setWidth(area.width() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, push));
    } else if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const bool check = qobject_cast<QCheckBox*>(button) != nullptr;
        area = style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                     &option, button);
        const int icon = IconRoom(button->icon(), button->iconSize());
        // The left edge moves, rather than just the width shrinking, because this text starts
        // right after the icon instead of being centred.
        area.setLeft(area.left() + icon);
        alignment = Qt::AlignLeft | Qt::AlignVCenter;
        // Check boxes and radio buttons draw their text on the window's background, hence the
        // window role rather than the button role.
        role = QPalette::WindowText;
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // Such a button may still have a text, for instance for its action, but does not paint it.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        QStyleOptionToolButton option;
        option.initFrom(tool);
        option.subControls = QStyle::SC_ToolButton;
        // Naming the menu part tells the style that a separate arrow exists, so that the button
        // rectangle it returns can leave the arrow out.
        if (tool->popupMode() == QToolButton::MenuButtonPopup)
            option.subControls |= QStyle::SC_ToolButtonMenu;
        option.text = tool->text();
        option.icon = tool->icon();
        option.iconSize = tool->iconSize();
        option.toolButtonStyle = tool->toolButtonStyle();
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, tool);
        area = style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, tool)
                   .adjusted(frame, frame, -frame, -frame);
        // Only an icon beside the text takes width from it; with the text under the icon or alone,
        // the full width is available.
        if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            area.setWidth(area.width() - IconRoom(tool->icon(), tool->iconSize()));
    } else {
        return;
    }
    item.room = area.width();
    item.textRect = Aligned(button, alignment, QSize(item.needed, metrics.height()), area);
    item.colours.append(RoleColour(button, role));
    items->append(item);
}

// Measures the text of a closed combo box against the style's edit field. With `fields` set, the
// item with the widest need replaces the current one in the clipping check, while the contrast
// colour stays the same.
void CollectCombo(QComboBox* combo, bool fields, QList<TTextItem>* items)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return; // an editable combo shows its text in a line edit
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    QRect area = combo->style()
                     ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                     .adjusted(1, 0, -1, 0);
    // The icon of the current item is taken off here, which the loop over the other items has to
    // allow for.
    area.setLeft(area.left() + IconRoom(option.currentIcon, option.iconSize));
    TTextItem item;
    item.surface = combo;
    item.text = combo->currentText();
    item.needed = combo->fontMetrics().horizontalAdvance(item.text);
    item.room = area.width();
    if (fields) {
        // The closed combo must be able to show every item it offers.
        for (int i = 0; i < combo->count(); ++i) {
            const QString text = combo->itemText(i);
            // `area` has already lost the current item's icon, so another item counts just the
            // difference. If the current item has no icon, a 100 px text with a 16 px icon needs
            // 100 + 20 - 0 = 120 px.
            const int needed = combo->fontMetrics().horizontalAdvance(text)
                               + IconRoom(combo->itemIcon(i), combo->iconSize())
                               - IconRoom(option.currentIcon, option.iconSize);
            // Only a strictly wider item takes over, so among equals the first is named. `part`
            // and `longest` make the failure point to that item instead of the one shown.
            if (needed > item.needed) {
                item.needed = needed;
                item.part = QStringLiteral("item %1").arg(i);
                item.longest = text;
            }
        }
    }
    item.textRect = Aligned(combo, Qt::AlignLeft | Qt::AlignVCenter,
                            QSize(item.needed, combo->fontMetrics().height()), area);
    // QComboBox paints its label with the Text role.
    item.colours.append(RoleColour(combo, QPalette::Text));
    items->append(item);
}

// Where a line edit draws its text, as its paint event works it out: the
// style's contents rectangle of its panel (a style sheet's border and
// padding taken off), less the text margins and the 2 px QLineEdit keeps
// on either side.
QRect LineEditTextArea(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Replaces the full widget rectangle set by initFrom(), so that margins around the contents
    // are not counted as room.
    option.rect = edit->contentsRect();
    // An edit without a frame must report a line width of 0, or the style would take off a border
    // that is not drawn.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (edit->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    return edit->style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
        .marginsRemoved(edit->textMargins())
        .adjusted(2, 1, -2, -1);
}

void CollectLineEdit(QLineEdit* edit, bool fields, QList<TTextItem>* items)
{
    // The other echo modes show something different from text(), or nothing, so measuring text()
    // would be wrong for them.
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    // A line edit scrolls its text; a spin box's is checked with its range.
    TTextItem item;
    item.surface = edit;
    item.text = edit->text();
    const QRect area = LineEditTextArea(edit);
    item.needed = edit->fontMetrics().horizontalAdvance(item.text);
    // Without `fields` a long text is no failure, as the user can scroll it. The edit inside a
    // spin box keeps -1 too: CollectSpinBox checks its width, and this item serves for the
    // contrast.
    if (fields && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        item.room = area.width();
    item.textRect = Aligned(edit, edit->alignment(), QSize(item.needed, edit->fontMetrics().height()), area);
    item.colours.append(RoleColour(edit, QPalette::Text));
    items->append(item);
}

// The widest value of a spin box's range as the box writes it.
void CollectSpinBox(QAbstractSpinBox* spin, QList<TTextItem>* items)
{
    // The text is drawn by the line edit inside the spin box, so its font and its text area are
    // the ones to measure. Without that edit there is nothing to do.
    auto* edit = spin->findChild<QLineEdit*>();
    if (!edit)
        return;
    QStringList texts;
    // The number must be written as the box writes it: in English, 1000000 becomes "1,000,000"
    // with group separators shown, two characters wider than without them.
    QLocale locale = spin->locale();
    if (!spin->isGroupSeparatorShown())
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    if (auto* d = qobject_cast<QDoubleSpinBox*>(spin)) {
        // Both ends are tried because the larger number is not always the wider one: in a range of
        // -100 to 99 the minimum has more characters.
        for (double value : {d->minimum(), d->maximum()})
            texts << d->prefix() + locale.toString(value, 'f', d->decimals()) + d->suffix();
    } else if (auto* i = qobject_cast<QSpinBox*>(spin)) {
        for (int value : {i->minimum(), i->maximum()})
            texts << i->prefix() + locale.toString(value) + i->suffix();
    } else {
        // For other spin boxes, such as date and time edits, the range is not tried and the
        // current text stands in for it.
        texts << spin->text();
    }
    // This text is shown in place of the minimum and can be wider than any number.
    if (!spin->specialValueText().isEmpty())
        texts << spin->specialValueText();
    TTextItem item;
    item.surface = spin;
    item.text = spin->text();
    for (const QString& text : std::as_const(texts)) {
        const int needed = edit->fontMetrics().horizontalAdvance(text);
        // `needed` starts at 0, so the first text with a width sets it and later ones must be
        // wider to replace it.
        if (needed > item.needed) {
            item.needed = needed;
            item.longest = text;
        }
    }
    // One more pixel for the cursor, which QLineEdit keeps room for.
    item.needed += 1;
    item.room = LineEditTextArea(edit).width();
    items->append(item); // no colours: the line edit inside is checked for contrast
}

// Adds one item for each tab that is at least partly in view. Tabs scrolled out of the bar are
// skipped, as their rectangles do not meet it and the grab does not show them.
void CollectTabs(QTabBar* bar, QList<TTextItem>* items)
{
    for (int i = 0; i < bar->count(); ++i) {
        const QRect rect = bar->tabRect(i);
        if (!bar->isTabVisible(i) || !bar->rect().intersects(rect))
            continue;
        TTextItem item;
        item.surface = bar;
        item.part = QStringLiteral("tab %1").arg(i);
        item.text = WithoutMnemonic(bar->tabText(i));
        if (item.text.isEmpty())
            continue;
        QStyleOptionTab option;
        option.initFrom(bar);
        option.rect = rect;
        option.text = bar->tabText(i);
        QRect area = rect;
        const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, bar);
        // The padding is shared between the two sides and an odd pixel goes to the right: 25 px
        // become 12 on the left and 13 on the right.
        area.adjust(padding / 2, 0, -(padding - padding / 2), 0);
        area.setLeft(area.left() + IconRoom(bar->tabIcon(i), bar->iconSize()));
        // A widget placed in the tab, such as a close button, takes its width from the title on
        // either side.
        for (QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = bar->tabButton(i, side))
                area.setWidth(area.width() - button->width());
        item.needed = bar->fontMetrics().horizontalAdvance(item.text);
        // A bar that elides shortens its titles on purpose, so its room stays at -1 and the tab is
        // checked for contrast alone.
        if (bar->elideMode() == Qt::ElideNone && !ElidesByDesign(bar))
            item.room = area.width();
        item.textRect = Aligned(bar, Qt::AlignCenter, QSize(item.needed, bar->fontMetrics().height()), area);
        item.colours.append(RoleColour(bar, QPalette::WindowText));
        items->append(item);
    }
}

void CollectGroupBox(QGroupBox* box, QList<TTextItem>* items)
{
    TTextItem item;
    item.surface = box;
    item.text = WithoutMnemonic(box->title());
    if (item.text.isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // With the check box named, the style can place the title beside the indicator; otherwise the
    // label rectangle would be that of a plain group box.
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    const QRect area = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    item.needed = box->fontMetrics().horizontalAdvance(item.text);
    item.room = area.width();
    item.textRect = Aligned(box, Qt::AlignLeft | Qt::AlignVCenter, QSize(item.needed, box->fontMetrics().height()),
                            area);
    item.colours.append(RoleColour(box, QPalette::WindowText));
    items->append(item);
}

// Adds one item for each section with a text that is at least partly in view. Sections are walked
// in the order shown, but size, position and data are asked by logical index, because the two
// differ once sections have been moved.
void CollectHeader(QHeaderView* header, QList<TTextItem>* items)
{
    // The section titles come from the model, so a header without one has none to measure.
    if (!header->model())
        return;
    QWidget* viewport = header->viewport();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        // Relative to the viewport, so scrolling is already included and the rectangle can be
        // compared with the viewport's own.
        const int position = header->sectionViewportPosition(logical);
        const QRect rect = header->orientation() == Qt::Horizontal
                               ? QRect(position, 0, header->sectionSize(logical), viewport->height())
                               : QRect(0, position, viewport->width(), header->sectionSize(logical));
        if (!viewport->rect().intersects(rect))
            continue;
        TTextItem item;
        // Sections are painted on the viewport, so the visible region and the mapping into the
        // grab have to be the viewport's.
        item.surface = viewport;
        item.part = QStringLiteral("section %1").arg(logical);
        item.text = header->model()->headerData(logical, header->orientation()).toString();
        if (item.text.isEmpty())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        const QRect area = rect.adjusted(margin, 0, -margin, 0);
        item.needed = header->fontMetrics().horizontalAdvance(item.text);
        if (header->textElideMode() == Qt::ElideNone && !ElidesByDesign(header))
            item.room = area.width();
        item.textRect = Aligned(header, header->defaultAlignment(),
                                QSize(item.needed, header->fontMetrics().height()), area);
        item.colours.append(RoleColour(header, QPalette::ButtonText));
        items->append(item);
    }
}

// Builds the label that starts each failure line, for example: levelBox (QComboBox, item 3)
// "text". The longest possible text is preferred over the one shown, since that is what was
// measured.
QString Describe(const TTextItem& item, QWidget* owner)
{
    const QString name = owner->objectName().isEmpty() ? QStringLiteral("(unnamed)") : owner->objectName();
    QString text = item.longest.isEmpty() ? item.text : item.longest;
    // Texts over 60 characters keep 57 and gain three dots, so the result is again 60 long.
    if (text.size() > 60)
        text = text.left(57) + QStringLiteral("...");
    return QStringLiteral("%1 (%2%3) \"%4\"")
        .arg(name, QString::fromLatin1(owner->metaObject()->className()),
             item.part.isEmpty() ? QString() : QStringLiteral(", ") + item.part, text);
}

// Blends a colour onto a background taken as opaque, weighted by the alpha of `top`. Black at
// alpha 0.5 over white gives 0 * 0.5 + 1 * 0.5 = 0.5 in each channel; an opaque colour comes back
// unchanged.
QColor Over(const QColor& top, const QColor& below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// The background of a text: the pixel of median luminance on a ring 2 px
// outside the text's rectangle (inside the widget's visible part). A frame
// or a neighbour touching part of the ring does not move the median.
std::optional<QColor> Background(const QImage& grab, QWidget* top, QWidget* surface, const QRect& textRect)
{
    // Points hidden by a parent's edge or by another widget are left out, as the grab shows
    // something else there.
    const QRegion visible = surface->visibleRegion();
    const QRect ring = textRect.adjusted(-2, -2, 2, 2).intersected(surface->rect());
    if (ring.isEmpty())
        return std::nullopt;
    const QPoint offset = surface->mapTo(top, QPoint(0, 0));
    // The grab is in device pixels while widgets use logical ones. At a ratio of 1.5, x = 10 in a
    // surface that starts at 20 is read at (10 + 20) * 1.5 = 45.
    const qreal ratio = grab.devicePixelRatio();
    QList<QColor> pixels;
    auto sample = [&](int x, int y) {
        if (!visible.contains(QPoint(x, y)))
            return;
        const QPoint at(int((x + offset.x()) * ratio), int((y + offset.y()) * ratio));
        if (grab.rect().contains(at))
            pixels.append(grab.pixelColor(at));
    };
    for (int x = ring.left(); x <= ring.right(); ++x) {
        sample(x, ring.top());
        sample(x, ring.bottom());
    }
    // Starts below the top row and stops above the bottom one, since the loop before has already
    // sampled the corners.
    for (int y = ring.top() + 1; y < ring.bottom(); ++y) {
        sample(ring.left(), y);
        sample(ring.right(), y);
    }
    // With no pixel to judge by, the caller skips the contrast check for this text.
    if (pixels.isEmpty())
        return std::nullopt;
    std::sort(pixels.begin(), pixels.end(),
              [](const QColor& a, const QColor& b) { return RelativeLuminance(a) < RelativeLuminance(b); });
    // An actual pixel rather than an average, so the colour named in a failure occurs in the
    // window. With 100 pixels this is the one at index 50.
    return pixels[pixels.size() / 2];
}

} // namespace

// Turns each sRGB channel into linear light, by a straight line for very dark values and a power
// curve above, then weights the three. The weights add up to 1, so white gives 1. Alpha plays no
// part; blend with Over() first.
double RelativeLuminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// The order of the colours does not matter, as the lighter one is always divided by the darker.
// The 0.05 keeps the division defined for black: white on black gives 1.05 / 0.05 = 21, and equal
// colours give 1.
double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int CheckTextWidgets(QWidget* top, QStringList* failures, const TTextCheckOptions& options)
{
    // Taken once, before measuring; every background sample is read from this one picture.
    const QImage grab = top->grab().toImage();
    QList<TTextItem> items;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    // findChildren() does not include the widget it is called on, so a single widget passed as
    // `top` would otherwise go unchecked.
    widgets.prepend(top);
    for (QWidget* widget : std::as_const(widgets)) {
        // A child that is a window of its own, such as a dialog, is not part of the grab. A widget
        // wholly clipped or covered has an empty visible region.
        if (!widget->isVisible() || widget->window() != top->window() || widget->visibleRegion().isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            CollectLabel(label, &items);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            CollectButton(button, &items);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            CollectCombo(combo, options.fields, &items);
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            CollectLineEdit(edit, options.fields, &items);
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget); spin && options.fields)
            CollectSpinBox(spin, &items);
        else if (auto* bar = qobject_cast<QTabBar*>(widget))
            CollectTabs(bar, &items);
        else if (auto* header = qobject_cast<QHeaderView*>(widget))
            CollectHeader(header, &items);
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            CollectGroupBox(box, &items);
    }

    for (const TTextItem& item : std::as_const(items)) {
        QWidget* owner = item.surface;
        // Goes from the viewport back to the header, which carries the object name and the eliding
        // property.
        if (auto* header = qobject_cast<QHeaderView*>(owner->parentWidget()); header && header->viewport() == owner)
            owner = header;
        const QString what = Describe(item, owner);
        // A text that needs exactly its room passes; only a larger need fails. This also applies
        // to disabled widgets, which are exempt from the contrast check alone.
        if (item.room >= 0 && item.needed > item.room && !ElidesByDesign(owner)) {
            failures->append(QStringLiteral("%1: clipped, the text needs %2 px and has %3 px")
                                 .arg(what)
                                 .arg(item.needed)
                                 .arg(item.room));
        }
        if (!owner->isEnabled())
            continue; // disabled controls are exempt from contrast rules
        const std::optional<QColor> background = Background(grab, top, item.surface, item.textRect);
        if (!background)
            continue;
        for (const QColor& colour : item.colours) {
            // A half-transparent text colour is judged as it appears on this background, because
            // ContrastRatio() ignores alpha.
            const QColor shown = Over(colour, *background);
            const double ratio = ContrastRatio(shown, *background);
            if (ratio < options.minContrast) {
                failures->append(QStringLiteral("%1: contrast %2:1 (text %3 on %4), needs %5:1")
                                     .arg(what)
                                     .arg(ratio, 0, 'f', 2)
                                     .arg(shown.name(), background->name())
                                     .arg(options.minContrast, 0, 'f', 1));
            }
        }
    }
    // Counts the collected texts, not the failures, and includes those that skipped one of the
    // checks.
    return int(items.size());
}

// An unset variable and an empty one are treated alike and both lead to the fallback folder.
QString ScreenshotDir()
{
    const QString dir = qEnvironmentVariable("TARNWELL_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::current().filePath(QStringLiteral("screenshots")) : dir;
}

QString SaveScreenshot(QWidget* top, const QString& name)
{
    const QDir dir(ScreenshotDir());
    if (!QDir().mkpath(dir.path()))
        return QString();
    QString file = name;
    // Turns a free name into one plain file name: "main window/levels" becomes
    // "main_window_levels", so a slash cannot lead into another folder. Names that differ just in
    // replaced characters share one file, and the later grab overwrites the earlier.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    const QString path = dir.filePath(file + QStringLiteral(".png"));
    if (!top->grab().save(path, "PNG"))
        return QString();
    return path;
}
