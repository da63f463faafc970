#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class MessageReplyDialog;
}

// Asks for the text of a message: a caption and a text box that holds only line
// feeds and printable ASCII, in upper case (everything else typed or pasted is
// dropped as it arrives). Return accepts; Shift+Return starts a new line.
class MessageReplyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageReplyDialog(QWidget* parent = nullptr);
    ~MessageReplyDialog() override;

    void setLabel(QString const& text);
    void setTextValue(QString const& text);
    QString textValue() const;

private slots:
    void on_textEdit_textChanged();

private:
    std::unique_ptr<Ui::MessageReplyDialog> ui;
};
