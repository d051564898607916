#pragma once

#include <QDialog>
#include <QString>

class Ui_TNewVerDialog;

// Tells the user that a newer version exists: the installed and the latest
// version, the latest one's description (rich text from the update server)
// and a button asking for its installer. The caller fills it (the setters,
// then DisplayInfo), runs it with exec() and reads mDownloadLatest.
class TNewVerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TNewVerDialog(QWidget* parent = nullptr);
    ~TNewVerDialog() override;

    void SetCurrentVersion(QString version);
    void SetLastVersion(QString version);
    // Appends " (version)" to the button's text, on every call.
    void SetYourLastVersion(QString version);
    // Keeps the description up to the first "If you use version " notice
    // (with its line breaks) when that notice starts at position 9 or later.
    void SetInfo(QString text);
    // The label text from the stored strings; call after the setters.
    void DisplayInfo();
    void ShowDownloadLatestBt(bool show);

    // Set only by the download button; any other way of closing leaves it.
    bool mDownloadLatest = false;

private slots:
    void on_DownloadLatestBt_clicked();

private:
    QString mYourLastVersion;
    QString mLastVersion;
    QString mCurrentVersion;
    QString mInfo;
    Ui_TNewVerDialog* ui = nullptr;
};
