#pragma once

#include <QList>
#include <QString>

// Two rules of the input side that every way of adding inputs shares.

// Text made usable inside a file name: each of > < " | : * ? / \ becomes
// "-". Nothing else changes: no trimming, no length limit.
QString ReplaceForbiddenSymbols(QString Text);

// Settles a cue sheet listed together with the files of its folder. A cue
// sheet (suffix "cue", any case) takes out of Files the entries it stands
// for and moves to the end of the list; other entries keep their order. It
// stands for the files its FILE lines name (paths compared case-sensitively;
// a named file that does not exist stands for the entries of its folder and
// name in any extension); a sheet that names none (unreadable, empty, over
// 1 MiB) stands for every other entry of its folder that is not a cue
// sheet. With PreferAudio the folder's files stay instead of the
// sheet, provided there are at least two of them. Nothing is removed when
// Files holds fewer than two entries.
// FoundExts is replaced by the extensions of Exts (without the dot) that
// have files beside each remaining cue sheet, one entry per sheet and
// extension, so an extension found beside two sheets stands twice.
void FixSimulltaneousCUEandAudio(QList<QString>& Files, const QList<QString>& Exts, QList<QString>& FoundExts,
                                 bool PreferAudio);
