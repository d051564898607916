#pragma once

#include "app/input/siso.h"

#include <QDialog>
#include <QList>

class Ui_TTrackDialog;

// The modal picker of the tracks to extract from an SACD disc image (or any
// input that carries areas and tracks): shows the tracks of one area, the
// one matching the 2-channel or multichannel choice, each with a check box,
// and writes the check states back into the tracks' Selected flags.
//
// Use: construct, set mShowAreaLabel, SetChannelNumber, SetAreas once,
// exec(); after Accepted, GetAreas with the same list.
class TTrackDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TTrackDialog(QWidget* parent = nullptr);
    ~TTrackDialog() override;

    // Channels 2 wants the 2-channel area, anything else the multichannel
    // one; OnlySelected: no other area stands in when it is missing.
    void SetChannelNumber(int Channels, bool OnlySelected);
    // Keeps a copy and fills the label and the list.
    void SetAreas(QList<TSISOImgArea>& Areas);
    // Writes the check states into the shown area and Areas := the areas.
    // Areas stays as it was when no area is shown or the list does not
    // match the area's tracks.
    void GetAreas(QList<TSISOImgArea>& Areas);
    // The shown area's index, or -1.
    int GetAreaIdx();
    void AreasToDisplay();
    void AreaTrackToDisplay();

    QList<TSISOImgArea> mAreas;
    bool mMultichannel = false;
    bool mOnlySelected = false;
    bool mShowAreaLabel = true;   // the caller: whether the input is an ".iso" file
    Ui_TTrackDialog* ui = nullptr;

public slots:
    void on_SelAllBt_clicked();
    void on_UnSelAllBt_clicked();

private:
    void SetAllChecked(bool checked);
};
