#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class Ui_TSearchDlg;

// Builds a web search address for the song shown in the metadata editor
// from a search preset the user keeps in an INI file (group "Main": the
// three field check states and the array "SearchPresets"). The dialog opens
// no connection and starts no program; the window opens the address.
class TSearchDlg : public QDialog
{
    Q_OBJECT

public:
    struct TSearchEngine
    {
        QString WebBrowserPathName;
        QString Name;
        QString SearchURL;
        QString SearchParam;
        QString ParamSeparator;
        QString TrackNameParam;
        QString ImgParam;
        QString PerformerParam;
        QString AlbumNameParam;
    };

    explicit TSearchDlg(QWidget* parent = nullptr);
    // Stores the three field check states, however the dialog was left.
    ~TSearchDlg() override;

    void SetAlbumName(QString text);
    void SetPerformer(QString text);
    void SetTrackName(QString text);
    // Runs the dialog; true only after Find with a request. `browser` is the
    // selected preset's stored browser.
    bool GetSearchRequest(QString& request, QString& browser);
    void ReadSearchPreset();
    QString QueryFromInterface();
    // A tag value as a query value (see EncodeQueryValue).
    QString ReplaceSymbInQueryParameter(QString text);
    void SearchEngineWidgetsEnable(bool enable);

    QString mSearchEngineFileName;

private slots:
    void onChange(const QString& text);
    void onChkStateChanged(int state);
    void on_ImgSearchChk_stateChanged(int state);
    void onCurrentIndexChanged_SearchEnginePresetCmb(int index);
    void on_SearchEngineMenuBt_clicked();
    void onAddSearchPresetTriggered(bool checked);
    void onDuplicateSearchPresetTriggered(bool checked);
    void onDelSearchPresetTriggered(bool checked);
    void onSaveSearchPresetTriggered(bool checked);
    void on_SearchEnginePresetCmb_editTextChanged(const QString& text);
    void on_SelBrowserAppBt_clicked();
    void on_FindBt_clicked();
    void on_CloseBt_clicked();

private:
    friend class TstAppToolsSearch;
    void Rebuild();
    // Save for a given index of the preset box (the box's own, normally).
    void SaveAt(int index);

    QList<TSearchEngine> mSearchEngines;
    QString mSearchRequest;
    QString mCurrentPresetName;
    Ui_TSearchDlg* ui = nullptr;
};
