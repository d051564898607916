// Stand-in until the external tool runner is built: the process object without its text signals.
#pragma once

#include <QProcess>

// The process object of every external program: a QProcess whose output is
// later turned into text signals (local 8-bit text unless mUtf8Output).
class TQCustomProcess : public QProcess
{
    Q_OBJECT

public:
    explicit TQCustomProcess(QObject* parent = nullptr);

    bool mUtf8Output = false;
};
