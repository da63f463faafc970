#pragma once

#include <QString>
#include <QWidget>

// Stands in for the message inbox panel until it is built: the slot the main
// window is wired to. It shows nothing and never opens the inbox.
class MessagePanel : public QWidget
{
    Q_OBJECT

public:
    MessagePanel(QString const& inboxPath, QWidget* parent = nullptr);

public slots:
    // Reloads the list from the inbox.
    void refresh();
};
