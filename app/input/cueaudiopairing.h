#pragma once

#include <QList>
#include <QString>

// Two rules of the input side that every way of adding inputs shares.

// Text made usable inside a file name: each of > < " | : * ? / \ becomes
// "-". Nothing else changes: no trimming, no length limit.
QString ReplaceForbiddenSymbols(QString Text);

// Settles a cue sheet listed together with the files of its folder. A cue
// sheet (suffix "cue", any case) takes out of Files every other entry of its
// folder (absolute folder, compared case-sensitively) that is not a cue
// sheet, and moves to the end of the list; entries of other folders keep
// their order. With PreferAudio the folder's files stay instead of the
// sheet, provided there are at least two of them. Nothing is removed when
// Files holds fewer than two entries.
// FoundExts is replaced by the extensions of Exts (without the dot) that
// have files beside each remaining cue sheet, one entry per sheet and
// extension, so an extension found beside two sheets stands twice.
void FixSimulltaneousCUEandAudio(QList<QString>& Files, const QList<QString>& Exts, QList<QString>& FoundExts,
                                 bool PreferAudio);
