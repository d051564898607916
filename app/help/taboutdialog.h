#pragma once

#include <QDialog>

class QEvent;
class Ui_TAboutDialog;

// The About box: product texts, version, the notices of the libraries the
// program is built on, and links to the web site. Always run with exec();
// it keeps nothing after it closes.
class TAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutDialog(QWidget* parent = nullptr);
    ~TAboutDialog() override;

    // The form, for the tests.
    Ui_TAboutDialog* Form() const { return ui; }

protected:
    void changeEvent(QEvent* event) override;

private slots:
    // A link of the text goes to the desktop's browser or mail program; the
    // box stays open.
    void on_label_linkActivated(QString link);
    void on_buttonBox_rejected();

private:
    // The texts construction sets beside the form's: the version and AdvLb.
    void SetOwnTexts();
    // The form's site links (root-relative paths) pointed at the site, or
    // shown as plain captions without one.
    void PointSiteLinks();

    Ui_TAboutDialog* ui = nullptr;
};
