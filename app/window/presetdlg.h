#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariantMap>

class Ui_PresetDlg;

// Manages a list of named presets: rename the selected one, give it one of
// four favourite slots (each slot belongs to one preset at most), move it,
// delete it. The opener fills mPresets and mCurrentId, calls
// PresetsToInterface, runs exec() and reads mSaved, mDeleted and mPresets
// (after PresetsFromInterface when the order matters). Nothing opens it yet.
class PresetDlg : public QDialog
{
    Q_OBJECT

public:
    struct TItem
    {
        QVariantMap Data;      // the preset's own settings; carried, never read
        QString Id;            // the list row's user data
        QString Name;
        QPixmap Picture;       // carried, not shown
        int Favorite = -1;     // slot 0..3, -1 none
        QVariantMap Extra;     // carried, never read
        bool Changed = false;  // lost its slot to another preset here
    };

    explicit PresetDlg(QWidget* parent = nullptr);
    ~PresetDlg() override;

    void PresetsToInterface();
    void PresetsFromInterface();
    // Index in mPresets of the current row's preset, or -1; sets mCurrentId.
    int currentItem();
    void SetFavorites(int slot);
    void SetDeleteButtonInvisible();
    void EditedPresetSync();

    // The form, for the tests.
    Ui_PresetDlg* Form() const { return ui; }

    QList<TItem> mPresets;
    QString mPresetName;   // shown in the delete question
    QString mCurrentId;
    int mSelectedIndex = -1;
    bool mSaved = false;
    bool mDeleted = false;

private slots:
    void on_PresetNameEd_textChanged(const QString& text);
    void on_FavNoRBt_toggled(bool checked);
    void on_Fav0RBt_toggled(bool checked);
    void on_Fav1RBt_toggled(bool checked);
    void on_Fav2RBt_toggled(bool checked);
    void on_Fav3RBt_toggled(bool checked);
    void on_PresetMoveUpBt_clicked();
    void on_PresetMoveDownBt_clicked();
    void on_DelBt_clicked();
    void on_SaveBt_clicked();
    void on_CloseBt_clicked();

private:
    // Moves the current row and its preset by `step` rows.
    void MoveCurrent(int step);

    Ui_PresetDlg* ui = nullptr;
};
