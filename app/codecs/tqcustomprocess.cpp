/*
 * Constructs the process object, adding nothing to QProcess here.
 */
#include "app/codecs/tqcustomprocess.h"

TQCustomProcess::TQCustomProcess(QObject* parent)
    : QProcess(parent)
{
}
