#pragma once

// Shared by the tests of the area and track dialog and of the input list's
// track picker: what the dialog shows, what the areas hold, and answering
// the modal dialog through its own button box.

#include "app/input/ttrackdialog.h"

#include "tmodalanswerer.h"
#include "ui_ttrackdialog.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>

#include <functional>

// The check state of every list item (2 ticked, 0 not).
inline QList<int> CheckStates(const TTrackDialog& d)
{
    QList<int> out;
    for (int i = 0; i < d.ui->TrackList->count(); ++i)
        out << d.ui->TrackList->item(i)->data(Qt::CheckStateRole).toInt();
    return out;
}

inline QList<bool> Selected(const TSISOImgArea& a)
{
    QList<bool> out;
    for (const TSISOImgTrack& t : a.Tracks)
        out << t.Selected;
    return out;
}

// Expects the next modal window to be a track dialog: `handle` looks at it
// (and may change its list), then `button` of its button box closes it.
inline void AnswerTrackDialog(TModalAnswerer& answerer, std::function<void(TTrackDialog*)> handle,
                              QDialogButtonBox::StandardButton button)
{
    answerer.AnswerDialog(QStringLiteral("TTrackDialog"), [handle, button](QDialog* dialog) {
        auto* d = static_cast<TTrackDialog*>(dialog);
        handle(d);
        d->ui->buttonBox->button(button)->click();
    });
}
