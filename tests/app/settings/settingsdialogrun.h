// Running the settings dialog from a shown test window, and the store's
// keys as Python's INI reader sees them.
#pragma once

#include "app/settings/tsettingsdialog.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "judges.h"
#include "tests/app/window/windowtestlog.h"
#include "tmodalanswerer.h"
#include "ui_tsettingsdialog.h"

#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace SettingsDialogRun {

using TDialogStep = std::function<void(TSettingsDialog&)>;

inline QString StoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/brisken/Tarnwell.conf");
}

// Every key of the native store as Python's INI reader sees it; keys are
// unique across the groups.
inline QJsonObject StoredKeys()
{
    const judges::TRun judged = judges::RunPython(QStringLiteral("import configparser, json, sys\n"
                                                                 "c = configparser.RawConfigParser()\n"
                                                                 "c.optionxform = str\n"
                                                                 "c.read(sys.argv[1], encoding='utf-8')\n"
                                                                 "out = {}\n"
                                                                 "for s in c.sections():\n"
                                                                 "    out.update(c[s])\n"
                                                                 "print(json.dumps(out))\n"),
                                                  {StoreFile()});
    if (!judged.Ok())
        qWarning("%s", qPrintable(judged.Failure()));
    return QJsonDocument::fromJson(judged.Out).object();
}

// Runs the dialog from the window's settings entry; `step` acts on it, then
// `finish` closes it (OK when null).
inline void RunDialog(MainWindow& w, const TDialogStep& step, const TDialogStep& finish = nullptr)
{
    TModalAnswerer answerer;
    answerer.AnswerDialog(QStringLiteral("TSettingsDialog"), [&](QDialog* d) {
        auto* dialog = static_cast<TSettingsDialog*>(d);
        if (step)
            step(*dialog);
        if (finish)
            finish(*dialog);
        else
            dialog->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    w.on_SettingsBt_clicked();
    QVERIFY(answerer.Done());
}

inline void Cancel(TSettingsDialog& d)
{
    d.ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
}

// A test window shown, its first show done.
inline void ShowTestWindow(std::unique_ptr<MainWindow>& window)
{
    window = NewTestWindow();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(!window->mFirstShowPending);
}

} // namespace SettingsDialogRun

Q_DECLARE_METATYPE(SettingsDialogRun::TDialogStep)
