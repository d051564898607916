#pragma once

// The Tools dialog: a file search that can replace the input list, the
// stereo downmix choice and the table of clipped samples of the last run.
// Modal, made by the window for one use: Create fills it from the window's
// settings, the getters hand the results back after it closed. The search
// runs in mSearchFilesTool; its signals arrive queued in the GUI thread.

#include "app/tools/tsearchfilestool.h"
#include "engine/records/tadditionalextensions.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractButton;
class Ui_TToolsDialog;
struct TClippingListEl;

class TToolsDialog : public QDialog
{
    Q_OBJECT

public:
    struct TParams
    {
        QString LastDirectory; // where the folder chooser opens; the chosen folder replaces it
        QList<TAdditionalExtensions> AdditionalExtensions; // the window's input codec table
        QList<TClippingListEl>* ClippingList = nullptr;   // not owned; read in Create
        QByteArray ClippingTableState;                     // the table header's saved state
    };

    explicit TToolsDialog(QWidget* parent = nullptr);
    // Stops a running search and waits for its thread.
    ~TToolsDialog() override;

    // Always true.
    bool Create(TParams& params);
    // False when the list already holds the extension in any letter case.
    bool AddExtensionList(QString Extension);
    void FillClippingTable();

    int SearchTabByName(const QString& name) const;
    void SetTabEnabledByName(const QString& name, bool enabled);
    void RemoveTabByName(const QString& name);
    void SetTabNames();

    QString GetLastDirectory() const { return mParams.LastDirectory; }
    QByteArray getClippingTableState() const;
    QStringList GetFindedFiles() const { return mFindedFiles; }
    bool IsSentFoundFilesToInputList() const { return mSentFoundFilesToInputList; }
    bool GetDownMixEnabled() const;
    int GetDownMixMode() const;
    void SetDownMixEnabled(bool enabled);
    // Out-of-range modes select mode 0.
    void SetDownMixMode(int mode);
    // Enables the lists, "Add files to list" and the Close button; the
    // search and select buttons stay enabled.
    void SetUISearch(bool enabled);

    // The filter the lists' selection gives.
    TSearchFilesTool::TFilter CurrentFilter() const;
    TSearchFilesTool& SearchTool() { return mSearchFilesTool; }

public slots:
    void on_SearchFilesBt_clicked();
    void OnShowCurrentDir(QString Dir);
    void OnEndOfSearchFiles(QStringList FindedFiles);
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_AddFilesToListBt_clicked();
    void on_SelectAllBt_clicked();

private:
    TParams mParams;
    TSearchFilesTool mSearchFilesTool;
    QStringList mFindedFiles;
    bool mSearching = false;
    bool mSearchFinished = false;
    bool mSentFoundFilesToInputList = false;

    QString mStopSearchText;
    QString mSearchFilesText;
    QString mSearchTabText;
    QString mDownmixTabText;
    QString mStreamsTabText;
    QString mClippingTabText;
    QString mSelectAllText;
    QString mClearAllText;

    Ui_TToolsDialog* ui = nullptr;
};
