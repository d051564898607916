#pragma once

#include "engine/records/tcderrordisplay.h"

#include <QDialog>

class Ui_TCDErrorDisplayDialog;

// The read errors of one ripped track: the graph above, one table row per
// error entry below (sortable; a row's entry index lives in its column 0).
class TCDErrorDisplayDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TCDErrorDisplayDialog(QWidget* parent = nullptr);
    ~TCDErrorDisplayDialog() override;

    // Fills the dialog; a map that is not correct leaves it as it is.
    void SetCDErrorDisplay(TCDErrorDisplay& map);
    // The entry index of a table row; -1 outside the table.
    int GetRowData(int row) const;

signals:
    void sigRedrawGraphErrors();

public slots:
    void on_GotoBegBt_clicked();
    void on_GotoEndBt_clicked();
    void on_RedrawGraphErrors();
    void on_CDErrTab_currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
    void on_GotoRight();
    void on_GotoLeft();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TCDErrorDisplay mCDErrors;
    Ui_TCDErrorDisplayDialog* ui;
};
