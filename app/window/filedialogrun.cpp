/*
 * Runs a file dialog and hands back the accepted names.
 */
#include "app/window/filedialogrun.h"

#include <QFileDialog>

bool RunFileDialog(QFileDialog& dialog, QStringList& accepted)
{
    accepted.clear();
    const QMetaObject::Connection announced = QObject::connect(
        &dialog, &QFileDialog::filesSelected, &dialog, [&accepted](const QStringList& names) { accepted = names; });
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The lambda refers to the caller's list, so the connection must not outlast this call.
    QObject::disconnect(announced);
    if (!ok) {
        accepted.clear();
        return false;
    }
    if (accepted.isEmpty())
        accepted = dialog.selectedFiles();
    return true;
}
