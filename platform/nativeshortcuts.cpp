/*
 * Rewrites the shortcuts of a widget tree through one modifier table. NativeShortcut converts a
 * sequence key by key, and the button and action helpers write the result back only when it
 * differs. A second run changes nothing, because a converted key no longer matches the table.
 */
#include "platform/nativeshortcuts.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace {

// Designed modifier -> modifier on this system. The one table of the rule.
struct TModifierSwap
{
    Qt::KeyboardModifier designed;
    Qt::KeyboardModifier native;
};
constexpr TModifierSwap kModifierSwaps[] = {
    {Qt::MetaModifier, Qt::ControlModifier},
};

QKeyCombination NativeCombination(QKeyCombination combination)
{
    Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // The tests read this untouched copy, so the result of one row cannot set off another.
    const Qt::KeyboardModifiers designed = modifiers;
    for (const TModifierSwap& swap : kModifierSwaps) {
        // Meta+S becomes Ctrl+S, while Meta+Ctrl+S stays as it is.
        if (designed.testFlag(swap.designed) && !designed.testFlag(swap.native)) {
            modifiers &= ~Qt::KeyboardModifiers(swap.designed);
            modifiers |= swap.native;
        }
    }
    return QKeyCombination(modifiers, combination.key());
}

void ApplyToButton(QAbstractButton* button)
{
    const QKeySequence designed = button->shortcut();
    const QKeySequence native = NativeShortcut(designed);
    if (native != designed)
        button->setShortcut(native);
}

void ApplyToAction(QAction* action)
{
    const QList<QKeySequence> designed = action->shortcuts();
    QList<QKeySequence> native;
    native.reserve(designed.size());
    for (const QKeySequence& sequence : designed)
        native.append(NativeShortcut(sequence));
    // The list keeps its order, so the action's primary shortcut stays first.
    if (native != designed)
        action->setShortcuts(native);
}

} // namespace

QKeySequence NativeShortcut(const QKeySequence& designed)
{
    // A QKeySequence holds at most four keys; the zeros fill the unused places.
    QKeyCombination keys[4] = {QKeyCombination::fromCombined(0), QKeyCombination::fromCombined(0),
                               QKeyCombination::fromCombined(0), QKeyCombination::fromCombined(0)};
    for (int i = 0; i < designed.count(); ++i)
        keys[i] = NativeCombination(designed[i]);
    return QKeySequence(keys[0], keys[1], keys[2], keys[3]);
}

void ApplyNativeShortcuts(QWidget* root)
{
    if (!root)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(root))
        ApplyToButton(button);
    // findChildren leaves out the root itself, which is why it was handled above.
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        ApplyToButton(button);
    for (QAction* action : root->findChildren<QAction*>())
        ApplyToAction(action);
    // Actions added to the root may belong to another parent; one met twice is unchanged the
    // second time.
    for (QAction* action : root->actions())
        ApplyToAction(action);
}
