// The song-information web search: the request built from the preset and
// the three tag values (read back by Python's URL parser), the preset dialog
// and its INI file (read by Python's configparser), and the window's slot,
// which opens only web addresses, as the one argument of the preset's
// browser or through the desktop services.

#include "app/tools/searchrequest.h"
#include "app/tools/tsearchdlg.h"
#include "app/window/guidehost.h"
#include "app/window/mainwindow.h"
#include "guitest.h"
#include "httpresponder.h"
#include "judges.h"
#include "tmodalanswerer.h"
#include "ui_mainwindow.h"
#include "ui_tsearchdlg.h"
#include "urlrecorder.h"
#include "windowtestlog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using httptest::TExchange;
using httptest::THttpResponder;

namespace {

using TPairs = QList<QPair<QString, QString>>;

// Python's own reading of a query: parse_qsl of the query part, or
// unquote_plus of what follows `after` when the request has no names.
TPairs PythonQuery(const QString& url, QString* failure)
{
    // The address travels as a program argument, so no quoting into the script is needed.
    // keep_blank_values makes "a=&b=1" give two pairs instead of dropping a. A failed run and a
    // query without parameters both return an empty list, so callers must look at failure, which
    // is written only when the run fails.
    const QString code = QStringLiteral(
        "import json, sys, urllib.parse as u\n"
        "q = u.urlsplit(sys.argv[1]).query\n"
        "print(json.dumps(u.parse_qsl(q, keep_blank_values=True, strict_parsing=False)))\n");
    const judges::TRun run = judges::RunPython(code, {url});
    TPairs pairs;
    if (!run.Ok()) {
        *failure = run.Failure();
        return pairs;
    }
    for (const QJsonValue& pair : QJsonDocument::fromJson(run.Out).array())
        pairs.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    return pairs;
}

QString PythonUnquotePlus(const QString& text)
{
    // The script uses sys.stdout.write because print would add a line feed to the text being
    // compared. A failed run comes back as its message in angle brackets, so the caller's
    // comparison fails and shows the cause.
    const judges::TRun run = judges::RunPython(
        QStringLiteral("import sys, urllib.parse as u\nsys.stdout.write(u.unquote_plus(sys.argv[1]))"), {text});
    return run.Ok() ? QString::fromUtf8(run.Out) : QStringLiteral("<") + run.Failure() + QLatin1Char('>');
}

// The INI file as configparser reads it: section "Main", keys as written.
QJsonObject PythonIni(const QString& path)
{
    // Without optionxform = str the parser would lower-case the keys and "AlbumChk" would not be
    // found. Interpolation is off because a percent sign in a stored value would otherwise be
    // taken as a reference. A missing section gives an empty object, and a failed run an object
    // with the single key "failure".
    const judges::TRun run = judges::RunPython(
        QStringLiteral("import configparser, json, sys\n"
                       "c = configparser.ConfigParser(interpolation=None)\n"
                       "c.optionxform = str\n"
                       "c.read(sys.argv[1], encoding='utf-8')\n"
                       "print(json.dumps(dict(c['Main']) if c.has_section('Main') else {}))\n"),
        {path});
    return run.Ok() ? QJsonDocument::fromJson(run.Out).object() : QJsonObject{{"failure", run.Failure()}};
}

// The later parameter names carry their own "&", which is why the separator can stay empty. If the
// performer is left out, the next name keeps its "&" and the request reads "?&album=D".
TSearchDlg::TSearchEngine Preset(const QString& name, const QString& url, const QString& browser = QString())
{
    TSearchDlg::TSearchEngine e;
    e.Name = name;
    e.WebBrowserPathName = browser;
    e.SearchURL = url;
    e.SearchParam = QStringLiteral("?");
    e.ParamSeparator = QString();
    e.PerformerParam = QStringLiteral("artist=");
    e.AlbumNameParam = QStringLiteral("&album=");
    e.TrackNameParam = QStringLiteral("&track=");
    e.ImgParam = QStringLiteral("&img=1");
    return e;
}

void WriteIni(const QString& path, const QList<TSearchDlg::TSearchEngine>& presets, bool album, bool artist,
              bool track)
{
    // QSettings merges into an existing file. Without the removal, entries of a longer earlier
    // list, or keys this function doesn't write, would survive into the next test or data row that
    // uses the same path.
    QFile::remove(path);
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Main"));
    store.setValue(QStringLiteral("AlbumChk"), album);
    store.setValue(QStringLiteral("ArtistChk"), artist);
    store.setValue(QStringLiteral("TrackChk"), track);
    store.beginWriteArray(QStringLiteral("SearchPresets"), int(presets.size()));
    for (int i = 0; i < presets.size(); ++i) {
        store.setArrayIndex(i);
        const auto& p = presets.at(i);
        store.setValue(QStringLiteral("Name"), p.Name);
        store.setValue(QStringLiteral("WebBrowserPathName"), p.WebBrowserPathName);
        store.setValue(QStringLiteral("SearchURL"), p.SearchURL);
        store.setValue(QStringLiteral("SearchParam"), p.SearchParam);
        store.setValue(QStringLiteral("ParamSeparator"), p.ParamSeparator);
        store.setValue(QStringLiteral("AlbumNameParam"), p.AlbumNameParam);
        store.setValue(QStringLiteral("TrackNameParam"), p.TrackNameParam);
        store.setValue(QStringLiteral("PerformerParam"), p.PerformerParam);
        store.setValue(QStringLiteral("ImgParam"), p.ImgParam);
    }
    store.endArray();
    store.endGroup();
    store.sync();
}

} // namespace

class TstAppToolsSearch : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Receives the addresses that would otherwise go to the desktop's own browser. It must outlive
    // its registration as URL handler, which lasts from initTestCase to cleanupTestCase.
    TUrlRecorder mOpened;

    static Ui_TSearchDlg* Ui(TSearchDlg& d) { return d.ui; }

private slots:
    void initTestCase()
    {
        JUDGES_REQUIRE(judges::Python());
        QVERIFY(!OpenWindowTestLog().isEmpty());
        // QDesktopServices::openUrl hands addresses of these schemes to mOpened.open instead of
        // starting a program. "file" is included so that a local file opened by mistake is
        // recorded and fails the test.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &mOpened, "open");
    }
    void cleanupTestCase()
    {
        // The handlers are registered for the whole process and point at a member of this object,
        // so they have to go before it is destroyed.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    // Qt Test calls this before each test function and again for each data row, so the count of
    // one opened address in windowSearch refers to that row alone.
    void init() { mOpened.opened.clear(); }

    // ---- composition

    void composition_data()
    {
        QTest::addColumn<QStringList>("preset"); // url, search, performer=, album=, track=, separator, img
        QTest::addColumn<QStringList>("values"); // performer, album, track
        QTest::addColumn<QString>("use");        // of "PATI": the checked boxes
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("names"); // the parameter names Python must read; empty: unquote_plus

        const QStringList ab{"A B", "C", ""};
        // With empty parameter names the separator "+" adds nothing. "A B" and "C" give "A+BC",
        // where the one plus stands for the blank inside the first value.
        QTest::newRow("example 1") << QStringList{"U", "?q=", "", "", "", "+", ""} << ab << "PA" << "U?q=A+BC"
                                   << QStringList();
        QTest::newRow("example 2") << QStringList{"U", "?", "artist=", "&album=", "", "", ""} << ab << "PA"
                                   << "U?artist=A+B&album=C" << QStringList{"artist", "album"};
        // The separator follows each parameter name and also stands between two fields, but not
        // after the last one: "artist=" "/" "A+B" "/" "&album=" "/" "C".
        QTest::newRow("example 3") << QStringList{"U", "?", "artist=", "&album=", "", "/", ""} << ab << "PA"
                                   << "U?artist=/A+B/&album=/C" << QStringList();
        // The image parameter is added at the end as it stands, without a value. The list of names
        // is empty, so this row checks only the composed text.
        QTest::newRow("example 4") << QStringList{"U", "?", "artist=", "&album=", "", "", "&img"} << ab << "PAI"
                                   << "U?artist=A+B&album=C&img" << QStringList();
        QTest::newRow("two blanks") << QStringList{"U", "?q=", "", "", "", "", ""} << QStringList{"A  B", "", ""}
                                    << "P" << "U?q=A++B" << QStringList();
        // An empty value removes the parameter name too, although its box is checked. The "&"
        // belonging to the album name stays behind "?", and Python skips the empty piece before
        // it, so album is the one pair read.
        QTest::newRow("checked field, empty value")
            << QStringList{"U", "?", "artist=", "&album=", "", "", ""} << QStringList{"", "C", ""} << "PA"
            << "U?&album=C" << QStringList{"album"};
        QTest::newRow("unchecked field") << QStringList{"U", "?", "artist=", "&album=", "", "", ""} << ab << "A"
                                         << "U?&album=C" << QStringList{"album"};
        // Shows where separators stop: "&" comes after artist=, P, album=, C and track=, but not
        // between T and "#img".
        QTest::newRow("image last, no separator")
            << QStringList{"U", "?", "artist=", "&album=", "&track=", "&", "#img"}
            << QStringList{"P", "C", "T"} << "PATI" << "U?artist=&P&&album=&C&&track=&T#img" << QStringList();

        const QStringList plain{"https://s.example/find", "?", "artist=", "&album=", "&track=", "", ""};
        const QStringList names{"artist", "album", "track"};
        // The value under test goes into the album, between two plain fields. A character left
        // unencoded would then split the album, or change or cut off the track, and the pairs that
        // Python reads would differ.
        auto hostile = [&](const char* tag, const QString& value, const QString& encoded) {
            QTest::newRow(tag) << plain << QStringList{"P", value, "T"} << "PAT"
                               << "https://s.example/find?artist=P&album=" + encoded + "&track=T" << names;
        };
        // Left as it is, "&" would begin a new parameter and "#" would end the query, losing the
        // track.
        hostile("ampersand, number sign, slash", "AC/DC & Friends #1", "AC%2FDC+%26+Friends+%231");
        // Each character is encoded byte by byte from UTF-8, so "ö" becomes the two bytes C3 B6.
        hostile("non-ASCII", QStringLiteral("Björk 日本"), "Bj%C3%B6rk+%E6%97%A5%E6%9C%AC");
        hostile("percent", "100%", "100%25");
        hostile("double quote", "Say \"Hi\"", "Say+%22Hi%22");
        hostile("line feed", "one\ntwo", "one%0Atwo");
        // The percent sign itself has to be encoded. If "%41" were passed through, the reader
        // would see the letter A instead of the three characters of the tag.
        hostile("percent-encoded text stays text", "%41", "%2541");
        // A plus in the tag needs %2B, because a bare plus in a query is read back as a blank.
        hostile("plus and equals", "a+b=c", "a%2Bb%3Dc");
    }
    void composition()
    {
        QFETCH(QStringList, preset);
        QFETCH(QStringList, values);
        QFETCH(QString, use);
        QFETCH(QString, request);
        QFETCH(QStringList, names);
        TSearchRequestParts parts;
        parts.SearchURL = preset[0];
        parts.SearchParam = preset[1];
        parts.PerformerParam = preset[2];
        parts.AlbumParam = preset[3];
        parts.TrackParam = preset[4];
        parts.Separator = preset[5];
        parts.ImgParam = preset[6];
        parts.Performer = values[0];
        parts.Album = values[1];
        parts.Track = values[2];
        // The letters switch the fields one by one. "PA" takes performer and album and leaves out
        // the track and the image parameter, even if their texts are filled in.
        parts.UsePerformer = use.contains(QLatin1Char('P'));
        parts.UseAlbum = use.contains(QLatin1Char('A'));
        parts.UseTrack = use.contains(QLatin1Char('T'));
        parts.UseImage = use.contains(QLatin1Char('I'));
        QCOMPARE(ComposeSearchRequest(parts), request);

        // The judge reads each tag text back exactly.
        if (!names.isEmpty()) {
            QString failure;
            const TPairs pairs = PythonQuery(request, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            TPairs wanted;
            // The raw tag values are expected here, not the encoded ones. The comparison below is
            // between lists, so the order in names must be that of the request: artist, album,
            // track.
            const QMap<QString, QString> byName{{"artist", values[0]}, {"album", values[1]}, {"track", values[2]}};
            for (const QString& name : names)
                wanted.append({name, byName.value(name)});
            QCOMPARE(pairs, wanted);
        } else if (preset[1] == QLatin1String("?q=") && preset[5].isEmpty()) {
            // Only the "two blanks" row gets here. The text after the first "=" is "A++B", and
            // both pluses must come back as blanks; one blank fewer would mean that the value had
            // been tidied up. Other rows without names are covered by the text comparison above.
            QCOMPARE(PythonUnquotePlus(request.mid(request.indexOf(QLatin1Char('=')) + 1)), values[0] + values[1]);
        }
    }

    // ---- the dialog and its INI file

    void freshState()
    {
        // Nothing has written this file, so the dialog starts without any presets. The checks
        // below describe that state.
        const QString ini = mDir.filePath(QStringLiteral("fresh.ini"));
        TSearchDlg d;
        d.mSearchEngineFileName = ini;
        d.SetAlbumName(QStringLiteral("Album"));
        d.ReadSearchPreset();
        Ui_TSearchDlg* ui = Ui(d);
        QCOMPARE(d.windowTitle(), QStringLiteral("Search Request Architector"));
        QCOMPARE(ui->SearchEnginePresetCmb->count(), 0);
        QCOMPARE(ui->SearchEnginePresetCmb->insertPolicy(), QComboBox::NoInsert);
        // With no preset to edit, these editors stay off until a name is typed into the box, as
        // firstPresetAndIniFile shows.
        for (QWidget* w : {static_cast<QWidget*>(ui->BrowserAppEd), static_cast<QWidget*>(ui->SelBrowserAppBt),
                           static_cast<QWidget*>(ui->SearchURLEd), static_cast<QWidget*>(ui->AlbumEd),
                           static_cast<QWidget*>(ui->PerformerEd), static_cast<QWidget*>(ui->TrackNameEd),
                           static_cast<QWidget*>(ui->ImgParamEd)})
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!ui->AlbumChk->isChecked() && !ui->ArtistChk->isChecked() && !ui->TrackChk->isChecked());
        // The image box starts checked, unlike the other three. It has no stored value, so this
        // default applies to every new dialog and adds the image parameter to requests in the
        // tests below.
        QVERIFY(ui->ImgSearchChk->isChecked());
        // The album text is set, but its box is unchecked, so nothing is composed.
        QVERIFY(ui->RequestEd->toPlainText().isEmpty());
        // Return in the box adds no item.
        ui->SearchEnginePresetCmb->setEditText(QStringLiteral("Typed"));
        QTest::keyClick(ui->SearchEnginePresetCmb, Qt::Key_Return);
        QCOMPARE(ui->SearchEnginePresetCmb->count(), 0);
    }

    // The first preset: typed name, editors filled, Save.
    void firstPresetAndIniFile()
    {
        const QString ini = mDir.filePath(QStringLiteral("first.ini"));
        {
            // The block destroys the dialog before Python reads the file. That order matters
            // because the album box is checked only after Save.
            TSearchDlg d;
            d.mSearchEngineFileName = ini;
            d.ReadSearchPreset();
            Ui_TSearchDlg* ui = Ui(d);
            // Typing a name is enough to turn the editors on, although the list still has no item.
            // Save then adds the typed name as the first item.
            ui->SearchEnginePresetCmb->setEditText(QStringLiteral("Web"));
            QVERIFY(ui->SearchURLEd->isEnabled());
            ui->SearchURLEd->setText(QStringLiteral("https://s.example/find"));
            ui->SearchParamEd->setText(QStringLiteral("?q="));
            ui->BrowserAppEd->setText(QStringLiteral("/usr/bin/browser"));
            d.onSaveSearchPresetTriggered(false);
            QCOMPARE(ui->SearchEnginePresetCmb->count(), 1);
            // The typed editors stay.
            QCOMPARE(ui->SearchURLEd->text(), QStringLiteral("https://s.example/find"));
            QCOMPARE(ui->BrowserAppEd->text(), QStringLiteral("/usr/bin/browser"));
            ui->AlbumChk->setChecked(true);
            ui->ImgSearchChk->setChecked(false);
        }
        const QJsonObject main = PythonIni(ini);
        // QSettings writes an array as a size key plus numbered entries, joined by backslashes
        // inside the section. The numbers start at 1, so the entry written at index 0 is
        // "SearchPresets\1\Name".
        QCOMPARE(main.value("SearchPresets\\size").toString(), QStringLiteral("1"));
        QCOMPARE(main.value("SearchPresets\\1\\Name").toString(), QStringLiteral("Web"));
        QCOMPARE(main.value("SearchPresets\\1\\SearchURL").toString(), QStringLiteral("https://s.example/find"));
        QCOMPARE(main.value("SearchPresets\\1\\WebBrowserPathName").toString(), QStringLiteral("/usr/bin/browser"));
        // Close stores the three boxes, never the image box.
        QCOMPARE(main.value("AlbumChk").toString(), QStringLiteral("true"));
        QCOMPARE(main.value("ArtistChk").toString(), QStringLiteral("false"));
        QVERIFY(!main.contains("ImgSearchChk"));

        // Read back after a reopen: loaded, editors on.
        TSearchDlg again;
        again.mSearchEngineFileName = ini;
        again.SetPerformer(QStringLiteral("A B"));
        again.ReadSearchPreset();
        QCOMPARE(Ui(again)->SearchEnginePresetCmb->currentText(), QStringLiteral("Web"));
        QVERIFY(Ui(again)->SearchURLEd->isEnabled());
        QVERIFY(Ui(again)->AlbumChk->isChecked());
        QVERIFY(!Ui(again)->ArtistChk->isChecked());
        // The album box is already checked from the file, but no album was set, so it contributes
        // nothing. Checking the artist box recomposes the request at once: "?q=" followed by
        // "A+B", as this preset has no performer parameter.
        Ui(again)->ArtistChk->setChecked(true);
        QCOMPARE(Ui(again)->RequestEd->toPlainText(), QStringLiteral("https://s.example/find?q=A+B"));
    }

    void presetSteps_data()
    {
        // The stored names and the items in the box are separate columns because they can differ.
        // Rename writes "Z" to the file while the open box still lists "X".
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("names"); // stored names after the step's Save
        QTest::addColumn<QStringList>("items"); // the box's items afterwards
        QTest::addColumn<QString>("message");   // a box's text, if any
        QTest::newRow("add") << "add" << QStringList{"X", "Y", "New preset"} << QStringList{"X", "Y", "New preset"}
                             << "";
        QTest::newRow("duplicate") << "duplicate" << QStringList{"X", "Y", "Copy of X"}
                                   << QStringList{"X", "Y", "Copy of X"} << "";
        // With nothing selected there is nothing to copy, so the result is the same as for Add.
        QTest::newRow("duplicate with an empty box")
            << "duplicate none" << QStringList{"X", "Y", "New preset"} << QStringList{"X", "Y", "New preset"} << "";
        QTest::newRow("delete") << "delete" << QStringList{"Y"} << QStringList{"Y"} << "";
        QTest::newRow("rename") << "rename" << QStringList{"Z", "Y"} << QStringList{"X", "Y"} << "";
        // Both refused saves must show their message and leave the two stored presets as they
        // were.
        QTest::newRow("save without selection") << "no selection" << QStringList{"X", "Y"} << QStringList{"X", "Y"}
                                                << "Add or select search preset";
        QTest::newRow("save past the list") << "past" << QStringList{"X", "Y"} << QStringList{"X", "Y"}
                                            << "Error: Can't save.";
    }
    void presetSteps()
    {
        QFETCH(QString, step);
        QFETCH(QStringList, names);
        QFETCH(QStringList, items);
        QFETCH(QString, message);
        // The data tag is part of the file name, so a row never starts from what another row saved
        // in the shared directory.
        const QString ini = mDir.filePath(QStringLiteral("steps-%1.ini").arg(QTest::currentDataTag()));
        auto x = Preset(QStringLiteral("X"), QStringLiteral("https://x.example/"), QStringLiteral("xb"));
        // With a separator and a browser set, all eight keys compared at the end for "duplicate"
        // have a non-empty value in X. A key that the copy forgot would therefore show up.
        x.ParamSeparator = QStringLiteral("|");
        WriteIni(ini, {x, Preset(QStringLiteral("Y"), QStringLiteral("https://y.example/"))}, true, true, false);
        TSearchDlg d;
        d.mSearchEngineFileName = ini;
        d.ReadSearchPreset();
        Ui_TSearchDlg* ui = Ui(d);
        QComboBox* box = ui->SearchEnginePresetCmb;
        TModalAnswerer answerer;
        // The answer is prepared before the step, because a modal box holds up the Save call until
        // something closes it. Rows without a message prepare none.
        if (!message.isEmpty())
            answerer.AnswerMessageBox(QMessageBox::Ok, message);
        if (step == QLatin1String("add")) {
            // Add only empties the editors for a new preset; the Save that follows puts it in the
            // file. Duplicate and delete are tested in the same two stages.
            d.onAddSearchPresetTriggered(false);
            QVERIFY(ui->SearchURLEd->text().isEmpty());
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("duplicate")) {
            // No preset is chosen first, so this also shows that reading the file selects the
            // first one: the copy is made from X.
            d.onDuplicateSearchPresetTriggered(false);
            QCOMPARE(ui->SearchURLEd->text(), QStringLiteral("https://x.example/"));
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("duplicate none")) {
            box->setCurrentIndex(-1);
            d.onDuplicateSearchPresetTriggered(false);
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("delete")) {
            // X is current and is removed. The editors must then show Y, or the following Save
            // would write X's values under the wrong name.
            d.onDelSearchPresetTriggered(false);
            QCOMPARE(ui->SearchURLEd->text(), QStringLiteral("https://y.example/"));
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("rename")) {
            box->setEditText(QStringLiteral("Z"));
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("no selection")) {
            box->setCurrentIndex(-1);
            d.onSaveSearchPresetTriggered(false);
        } else if (step == QLatin1String("past")) {
            // The list has two presets, at 0 and 1, so index 5 has to be refused without changing
            // the file.
            d.SaveAt(5);
        }
        QVERIFY(answerer.Done());
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown, items);

        const QJsonObject main = PythonIni(ini);
        QCOMPARE(main.value("SearchPresets\\size").toString(), QString::number(names.size()));
        QStringList stored;
        for (int i = 1; i <= names.size(); ++i)
            stored << main.value(QStringLiteral("SearchPresets\\%1\\Name").arg(i)).toString();
        QCOMPARE(stored, names);
        // No stale entry past the count.
        QVERIFY(!main.contains(QStringLiteral("SearchPresets\\%1\\Name").arg(names.size() + 1)));
        if (step == QLatin1String("duplicate")) {
            // The copy is the third entry and its source the first. Name is left out of the keys
            // because the two must differ there.
            for (const char* key : {"WebBrowserPathName", "SearchURL", "SearchParam", "ParamSeparator",
                                    "AlbumNameParam", "TrackNameParam", "PerformerParam", "ImgParam"})
                QCOMPARE(main.value(QStringLiteral("SearchPresets\\3\\") + key),
                         main.value(QStringLiteral("SearchPresets\\1\\") + key));
        }
        if (step == QLatin1String("duplicate none"))
            QCOMPARE(main.value("SearchPresets\\3\\SearchURL").toString(), QString());
    }

    void getSearchRequest()
    {
        const QString ini = mDir.filePath(QStringLiteral("request.ini"));
        WriteIni(ini, {Preset(QStringLiteral("X"), QStringLiteral("https://x.example/"), QStringLiteral("stored"))},
                 true, true, false);
        // Find returns the stored browser, not an unsaved edit; a hand edit
        // of the request survives Find.
        {
            TSearchDlg d;
            d.SetAlbumName(QStringLiteral("C"));
            d.mSearchEngineFileName = ini;
            TModalAnswerer answerer;
            // The function runs while GetSearchRequest is waiting in the modal dialog, so it has
            // to be set up before the call. It plays the person: two edits, then Find.
            answerer.AnswerDialog(QStringLiteral("TSearchDlg"), [](QDialog* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("BrowserAppEd"))->setText(QStringLiteral("unsaved"));
                dialog->findChild<QPlainTextEdit*>(QStringLiteral("RequestEd"))
                    ->setPlainText(QStringLiteral("https://hand.example/"));
                dialog->findChild<QPushButton*>(QStringLiteral("FindBt"))->click();
            });
            // Both texts start with a value that is not expected, so the checks prove that each
            // was overwritten.
            QString request = QStringLiteral("old");
            QString browser = QStringLiteral("old");
            // This dialog never calls ReadSearchPreset itself. Getting "stored" back shows that
            // GetSearchRequest loads the presets from the named file.
            QVERIFY(d.GetSearchRequest(request, browser));
            QCOMPARE(request, QStringLiteral("https://hand.example/"));
            QCOMPARE(browser, QStringLiteral("stored"));
        }
        // A later field change replaces the hand edit.
        {
            TSearchDlg d;
            d.mSearchEngineFileName = ini;
            d.ReadSearchPreset();
            Ui(d)->RequestEd->setPlainText(QStringLiteral("hand"));
            // The artist box is checked too, but no performer was set, so its name drops out and
            // "?&album=D" remains. "&img=1" comes from the image box, which is checked by default.
            Ui(d)->AlbumEd->setText(QStringLiteral("D"));
            QCOMPARE(Ui(d)->RequestEd->toPlainText(), QStringLiteral("https://x.example/?&album=D&img=1"));
        }
        // Close, and Find with an empty request: false.
        for (const char* button : {"CloseBt", "FindBt"}) {
            // The request is emptied before either button is pressed, so Find returns false for
            // want of a text and Close because the search was given up.
            TSearchDlg d;
            d.mSearchEngineFileName = ini;
            TModalAnswerer answerer;
            answerer.AnswerDialog(QStringLiteral("TSearchDlg"), [button](QDialog* dialog) {
                dialog->findChild<QPlainTextEdit*>(QStringLiteral("RequestEd"))->clear();
                dialog->findChild<QPushButton*>(QLatin1String(button))->click();
            });
            QString request;
            QString browser;
            QVERIFY(!d.GetSearchRequest(request, browser));
            QVERIFY(request.isEmpty());
        }
    }

    // The guide link follows the guide host: a link to its page, or the
    // caption alone.
    void guideLink()
    {
        // The host is set before each dialog is made, and a new dialog is created for each
        // setting, so the label is checked as it stands right after construction.
        SetGuideHostForTests(QStringLiteral("guide.example"));
        {
            TSearchDlg d;
            QVERIFY(Ui(d)->label_7->text().contains(
                QStringLiteral("href=\"https://guide.example/tutorials/search-request-architector\"")));
        }
        SetGuideHostForTests(QString());
        {
            TSearchDlg d;
            QVERIFY(!Ui(d)->label_7->text().contains(QStringLiteral("href")));
            QVERIFY(Ui(d)->label_7->text().contains(QStringLiteral("Read guide...")));
        }
        // The host is kept outside the dialogs, so it is reset here to keep this test's values
        // from reaching later ones.
        SetGuideHostForTests(std::nullopt);
    }

    void searchEngineFileName()
    {
        const QString name = MainWindow::GetSearchEngineFileName();
        // The path is checked against two sources, GetSysPathStatic and mDataLocationPathStatic,
        // so a change to one alone is noticed. windowSearch relies on this name, as it writes its
        // preset there for the window to read.
        QCOMPARE(name, MainWindow::GetSysPathStatic(QStandardPaths::AppLocalDataLocation)
                           + QStringLiteral("/search_engines.ini"));
        QCOMPARE(MainWindow::mDataLocationPathStatic + QStringLiteral("/search_engines.ini"), name);
        // If the directory were empty, the name would become "/search_engines.ini", at the root of
        // the file system.
        QVERIFY(!MainWindow::mDataLocationPathStatic.isEmpty());
    }

    // ---- the window's slot

    void windowSearch_data()
    {
        QTest::addColumn<QString>("browser"); // "fake", "", a name, "broken"
        QTest::addColumn<QString>("handEdit"); // a request typed by hand; empty: the composed one
        QTest::addColumn<QString>("outcome");  // "browser", "desktop", "box", "warning"
        // The outcomes are exclusive: the preset's browser runs, the desktop services get the
        // address, a box reports a failed start, or a warning refuses the request.
        QTest::newRow("preset's browser") << "fake" << "" << "browser";
        QTest::newRow("no browser") << "" << "" << "desktop";
        // A browser that cannot be found, by name here or by path in the next row, counts as no
        // browser, and the desktop services take over.
        QTest::newRow("browser not on PATH") << "no-such-browser-tarnwell" << "" << "desktop";
        QTest::newRow("path from another system") << "/Applications/Browser.app" << "" << "desktop";
        // Here the file exists and is executable but fails to start. That is reported in a box,
        // with no second try through the desktop services.
        QTest::newRow("browser that cannot start") << "broken" << "" << "box";
        // Passed on, this text would reach the browser as an option instead of an address.
        QTest::newRow("request starting with -") << "fake" << "--renderer-cmd-prefix=touch X" << "warning";
        QTest::newRow("file request") << "fake" << "file:///etc/passwd" << "warning";
        // With no browser in the preset the request would go to the desktop services, so this row
        // shows that the address check covers that way as well.
        QTest::newRow("no address") << "" << "just words" << "warning";
    }
    void windowSearch()
    {
        QFETCH(QString, browser);
        QFETCH(QString, handEdit);
        QFETCH(QString, outcome);
        THttpResponder responder;
        QVERIFY(responder.Start({TExchange::Ok("<html>found</html>")}));
        QTemporaryDir work;
        const QString record = work.filePath(QStringLiteral("argv.txt"));
        qputenv("TARNWELL_FAKE_BROWSER_RECORD", record.toLocal8Bit());
        QString program = browser;
        if (browser == QLatin1String("fake"))
            program = QStringLiteral(TARNWELL_FAKE_BROWSER);
        if (browser == QLatin1String("broken")) {
            // The script names an interpreter that does not exist. With the execute permission set
            // below it looks like a usable program, yet the system cannot start it.
            program = work.filePath(QStringLiteral("broken-browser"));
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/nonexistent/interpreter\n");
            f.close();
            QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        auto preset = Preset(QStringLiteral("Local"), responder.UrlText(QStringLiteral("/search")), program);
        // The window's slot opens the dialog with the application's own preset file, so the preset
        // has to be there before the click. All three boxes are stored as checked, so each tag
        // value enters the request.
        WriteIni(MainWindow::GetSearchEngineFileName(), {preset}, true, true, true);

        // Quotes, a semicolon and "$(touch X)" mean something to a shell. If the request were run
        // through one, a file named X could appear; the check at the end looks for it.
        const QString album = QStringLiteral("Don't \"Stop\" $(touch X); x");
        const QString artist = QStringLiteral("AC/DC");
        const QString track = QStringLiteral("Björk 日本");
        auto window = NewTestWindow();
        MainWindow& w = *window;
        w.ui->MtEdAlbumCmb->setEditText(album);
        w.ui->MtEdArtistCmb->setEditText(artist);
        w.ui->MtEdTrackCmb->setEditText(track);
        const QString before = QDir::currentPath();
        // The working directory becomes the temporary one, so that a stray "touch X" would leave
        // its file where the last check looks.
        QVERIFY(QDir::setCurrent(work.path()));

        TModalAnswerer answerer;
        QStringList fields;
        // The function runs inside the slot called below, while fields is still alive, so it may
        // be held by reference. It reads the three editors before anything is changed, which shows
        // that the window's tag values reached the dialog.
        answerer.AnswerDialog(QStringLiteral("TSearchDlg"), [&fields, handEdit](QDialog* dialog) {
            for (const char* name : {"AlbumEd", "PerformerEd", "TrackNameEd"})
                fields << dialog->findChild<QLineEdit*>(QLatin1String(name))->text();
            if (!handEdit.isEmpty())
                dialog->findChild<QPlainTextEdit*>(QStringLiteral("RequestEd"))->setPlainText(handEdit);
            dialog->findChild<QPushButton*>(QStringLiteral("FindBt"))->click();
        });
        if (outcome == QLatin1String("box"))
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("could not be started"));
        if (outcome == QLatin1String("warning"))
            answerer.AnswerMessageBox(QMessageBox::Ok, QStringLiteral("Not a web address: "));
        // The call returns only after the dialog, and the message box if one is expected, has been
        // closed, so both answers must be prepared above.
        w.on_SearchSongInfoBt_clicked();
        QVERIFY(answerer.Done());
        QCOMPARE(fields, (QStringList{album, artist, track}));

        if (outcome == QLatin1String("browser")) {
            // The browser is a process of its own and may finish after the slot has returned, so
            // its record is waited for.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 15000);
            QFile f(record);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = f.readAll().split('\n');
            QCOMPARE(lines.at(0), QByteArray("1")); // exactly one argument
            QCOMPARE(lines.at(2), QByteArray("fetched 0"));
            QCOMPARE(responder.RequestCount(), 1);
            const QString target = QString::fromLatin1(responder.Requests().first().Target);
            QString failure;
            // The server sees only the path and query, so a placeholder host completes the address
            // for Python. Only the query is read from it.
            const TPairs pairs = PythonQuery(QStringLiteral("http://h") + target, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            // The pair "img" and "1" is there because the image box is checked by default and the
            // preset's image parameter is "&img=1".
            QCOMPARE(pairs, (TPairs{{"artist", artist}, {"album", album}, {"track", track}, {"img", "1"}}));
            // The second line of the record is the argument as the browser received it. It must
            // equal the address the server was asked for, with nothing added or split off.
            QCOMPARE(QString::fromUtf8(lines.at(1)), responder.UrlText(target));
        } else {
            // No event marks that a browser did not start, so a wrongly started one gets 200 ms to
            // leave its record or reach the server.
            QTest::qWait(200);
            QVERIFY(!QFileInfo::exists(record));
            QCOMPARE(responder.RequestCount(), 0);
        }
        if (outcome == QLatin1String("desktop")) {
            QCOMPARE(mOpened.opened.size(), 1);
            // The address is compared in fully encoded form, because the slash in "AC/DC" must
            // still be %2F when it reaches the desktop services.
            QVERIFY(mOpened.opened.first().toString(QUrl::FullyEncoded).startsWith(responder.UrlText("/search?artist=AC%2FDC")));
        } else {
            // This covers the "box" and "warning" rows too: neither a failed start nor a refused
            // request may fall back to the desktop services.
            QVERIFY(mOpened.opened.isEmpty());
        }
        QVERIFY(!QFileInfo::exists(work.filePath(QStringLiteral("X"))));
        // The process leaves the temporary directory before work removes it, and the next row
        // starts from the original place.
        QVERIFY(QDir::setCurrent(before));
    }
};

TARNWELL_GUI_TEST_MAIN(TstAppToolsSearch)
#include "tst_app_tools_websearch.moc"
