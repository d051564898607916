#pragma once

#include "engine/records/tdomainalbumdata.h"

#include <QDialog>
#include <QList>

class Ui_TSelectLunettaDlg;

// The choice among several CD database entries of a disc: one combo-box
// item per entry ("album / performer"), the track titles of the selected
// one below. The answer is the position in the list given.
class TSelectLunettaDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectLunettaDlg(QWidget* parent = nullptr);
    ~TSelectLunettaDlg() override;

    // Keeps a copy of the list and fills the combo box in list order; the
    // first item becomes current, so its tracks show at once.
    void SetAlbumsList(QList<TDomainAlbumData>& albums);
    // The current item's position; -1 with no items.
    int GetCDDatabaseEntryNum() const;

private slots:
    void on_CDDBentryCmb_currentIndexChanged(int index);

private:
    QList<TDomainAlbumData> mAlbums;
    Ui_TSelectLunettaDlg* ui;
};
