/*
 * Shows one track's error map as a graph and a sortable table that stay linked through the entry
 * index. SetCDErrorDisplay copies the map, passes it to the graph and fills the table, storing
 * each entry's index in its row. The buttons and arrow keys only move the current cell; the cell
 * change then looks up the index with GetRowData and moves the graph's marker. Sorting changes row
 * numbers but not the stored indexes, so a row must not be used as an entry index directly.
 */
#include "app/cd/tcderrordisplaydialog.h"

#include "app/cd/tdisplaycderrorlabel.h"
#include "app/window/accessiblenames.h"
#include "app/window/dialogstyle.h"

#include "ui_tcderrordisplaydialog.h"

#include <QAction>
#include <QKeySequence>
#include <QTableWidgetItem>

namespace {

// Sorts by the number it shows, not by the grouped text.
class TCDNumberItem : public QTableWidgetItem
{
public:
    // The sort value has a role of its own, because Qt::UserRole in column 0 already holds the
    // entry index.
    TCDNumberItem(const QString& text, qint64 value)
        : QTableWidgetItem(text)
    {
        setData(Qt::UserRole + 1, value);
    }
    bool operator<(const QTableWidgetItem& other) const override
    {
        // As text "9,000" would come after "10,000"; as numbers 9000 comes first.
        return data(Qt::UserRole + 1).toLongLong() < other.data(Qt::UserRole + 1).toLongLong();
    }
};

} // namespace

TCDErrorDisplayDialog::TCDErrorDisplayDialog(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui_TCDErrorDisplayDialog)
{
    // Has to come first: the calls below use the widgets it creates.
    ui->setupUi(this);
    SetDialogStyle(this);
    DescribeToolTipsPlainly(this);
    NameField(ui->CDErrTab, tr("Read errors"));
    // As actions of the dialog with window-wide shortcuts, the arrow keys step through the entries
    // even when the table lacks the focus.
    QAction* right = new QAction(this);
    right->setShortcut(QKeySequence(tr("Right")));
    connect(right, &QAction::triggered, this, &TCDErrorDisplayDialog::on_GotoRight);
    addAction(right);
    QAction* left = new QAction(this);
    left->setShortcut(QKeySequence(tr("Left")));
    connect(left, &QAction::triggered, this, &TCDErrorDisplayDialog::on_GotoLeft);
    addAction(left);
}

TCDErrorDisplayDialog::~TCDErrorDisplayDialog()
{
    // The generated form class is no QObject, so no parent deletes it.
    delete ui;
}

void TCDErrorDisplayDialog::SetCDErrorDisplay(TCDErrorDisplay& map)
{
    if (!map.IsCorrect())
        return;
    mCDErrors.CopyContent(map);
    // The graph takes its own copy and puts its marker back on entry 0.
    ui->CDErrDiplayWdg->SetCDErrorDisplay(mCDErrors);
    setWindowTitle(mCDErrors.GetFileName());
    QTableWidget* table = ui->CDErrTab;
    // Sorting would move the rows while they are filled.
    table->setSortingEnabled(false);
    // Removes the header texts along with the cells, so they are set again below.
    table->clear();
    const qint64 count = mCDErrors.GetErrCnt();
    table->setRowCount(static_cast<int>(count));
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({tr("Samples"), tr("Bytes"), tr("Time"), tr("C2 Err"), tr("Result")});
    auto numberCell = [](const QString& text, qint64 value) {
        auto* item = new TCDNumberItem(text, value);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(text);
        return item;
    };
    for (qint64 i = 0; i < count; ++i) {
        // A missing entry leaves its row blank, and GetRowData answers -1 for it.
        const TCDErrorDisplay::TCDAudioByte* entry = mCDErrors.GetCDError(i);
        if (!entry)
            continue;
        const int row = static_cast<int>(i);
        QTableWidgetItem* samples = numberCell(QStringLiteral("%L1").arg(mCDErrors.GetNumSample(i)), mCDErrors.GetNumSample(i));
        // Row and entry index are equal only here, before sorting is switched back on.
        samples->setData(Qt::UserRole, QVariant::fromValue<int>(row));
        table->setItem(row, 0, samples);
        table->setItem(row, 1, numberCell(QStringLiteral("%L1").arg(mCDErrors.GetNumByte(i)), mCDErrors.GetNumByte(i)));
        // The time sorts by its sample number, which avoids comparing formatted times.
        table->setItem(row, 2, numberCell(mCDErrors.GetTime(i), mCDErrors.GetNumSample(i)));
        if (entry->C2Error) {
            auto* c2 = new QTableWidgetItem(QStringLiteral("C2"));
            c2->setTextAlignment(Qt::AlignCenter);
            c2->setToolTip(tr("Detected error"));
            table->setItem(row, 3, c2);
        }
        QString result;
        QString tip;
        // The three checks run from weakest to strongest and each overwrites the one before: fatal
        // plus recovered shows "R", and a read error on top of these shows "RE".
        if (entry->FatalError) {
            result = QStringLiteral("F");
            tip = tr("Probably fatal");
        }
        if (entry->RecoveredError) {
            result = QStringLiteral("R");
            tip = tr("Probably recovered");
        }
        if (entry->ReadError) {
            result = QStringLiteral("RE");
            tip = tr("Reading error");
        }
        if (!result.isEmpty()) {
            auto* cell = new QTableWidgetItem(result);
            cell->setTextAlignment(Qt::AlignCenter);
            cell->setToolTip(tip);
            table->setItem(row, 4, cell);
        }
    }
    // Switching it on sorts the filled table at once by the column the header marks.
    table->setSortingEnabled(true);
}

int TCDErrorDisplayDialog::GetRowData(int row) const
{
    if (row < 0 || row >= ui->CDErrTab->rowCount())
        return -1;
    // Reads column 0 of the row as now displayed, so the answer is right in any sort order.
    const QTableWidgetItem* item = ui->CDErrTab->item(row, 0);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TCDErrorDisplayDialog::on_GotoBegBt_clicked()
{
    if (ui->CDErrTab->rowCount() > 0 && ui->CDErrTab->columnCount() > 0)
        ui->CDErrTab->setCurrentCell(0, 0);
}

void TCDErrorDisplayDialog::on_GotoEndBt_clicked()
{
    // The last row as sorted, which need not be the last entry of the map.
    if (ui->CDErrTab->rowCount() > 0 && ui->CDErrTab->columnCount() > 0)
        ui->CDErrTab->setCurrentCell(ui->CDErrTab->rowCount() - 1, 0);
}

void TCDErrorDisplayDialog::on_RedrawGraphErrors()
{
    ui->CDErrDiplayWdg->update();
}

void TCDErrorDisplayDialog::on_CDErrTab_currentCellChanged(int currentRow, int, int, int)
{
    // Gives -1 when no cell is current, for instance after the table was cleared; the marker then
    // stays put.
    const int index = GetRowData(currentRow);
    if (index >= 0)
        ui->CDErrDiplayWdg->SetMarker(index);
}

void TCDErrorDisplayDialog::on_GotoRight()
{
    // With no current row this is -1, so the first step to the right lands on row 0.
    const int row = ui->CDErrTab->currentRow();
    if (row < -1)
        return;
    if (row + 1 < ui->CDErrTab->rowCount())
        ui->CDErrTab->setCurrentCell(row + 1, 0);
}

void TCDErrorDisplayDialog::on_GotoLeft()
{
    const int row = ui->CDErrTab->currentRow();
    // Covers both the first row and no current row; there is no wrap to the end.
    if (row <= 0)
        return;
    ui->CDErrTab->setCurrentCell(row - 1, 0);
}

void TCDErrorDisplayDialog::resizeEvent(QResizeEvent*)
{
    emit sigRedrawGraphErrors();
}

void TCDErrorDisplayDialog::showEvent(QShowEvent*)
{
    ui->CDErrDiplayWdg->update();
}
