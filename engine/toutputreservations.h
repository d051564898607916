#pragma once

#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

// The output paths of one run. Workers that convert side by side reserve the
// path they are about to write here, so no two jobs of a run write the same
// file and no job writes over an input of the run. The owner starts each run
// with Reset; outputs of earlier runs are not remembered (they are
// overwritten, as a second run over the same inputs expects).
//
// Paths are compared by their real folder (links and ".." resolved where the
// folder exists) and their file name, case-sensitively. Every member is safe
// from any thread; the lock is taken alone.
class TOutputReservations
{
public:
    // Forgets every reservation; `runInputs` are the files the run reads.
    void Reset(const QStringList& runInputs);
    // Reserves `wanted` and returns it when it is free; otherwise reserves
    // and returns the first free "<name> (n).<ext>", n = 2, 3, ... (beside
    // the wanted one, in the same folder).
    QString Reserve(const QString& wanted);
    bool IsReserved(const QString& path) const;

    // "<folder>/<name> (n).<ext>"; the extension is the last suffix, a name
    // without one gets the number at its end.
    static QString NumberedPath(const QString& path, int n);
    // The comparison key of a path (real folder, file name).
    static QString Key(const QString& path);

private:
    mutable QMutex mMutex;
    QSet<QString> mReserved;  // keys
    QSet<QString> mInputs;    // keys
};
