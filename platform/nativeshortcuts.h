#pragma once

#include <QKeySequence>

class QWidget;

// Shortcut texts in forms and menus name the modifiers as the other desktop
// reads them, where Meta is the Control key and Ctrl the Command key. Here
// Ctrl is the Command key's counterpart and Meta the Super key, which the
// desktop keeps for itself, so Meta becomes Ctrl. A key that already holds
// Ctrl keeps its Meta, so two designed shortcuts never merge into one.

// The shortcut to use on this system for a designed one.
QKeySequence NativeShortcut(const QKeySequence& designed);

// Rewrites the shortcuts of every button and action under `root` (root
// included). Run it after every retranslation: the translated shortcut
// texts come back in their designed form.
void ApplyNativeShortcuts(QWidget* root);
