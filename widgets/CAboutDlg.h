#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CAboutDlg;
}

// The about box of the Help menu: the program title, its build date and where
// the program and its source come from.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // The rich text the box shows.
    static QString aboutText();

private:
    std::unique_ptr<Ui::CAboutDlg> ui;
};
