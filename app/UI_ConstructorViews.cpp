// The activity views' slots of the main window: the band and call activity
// tables and the message inbox. The activity model and the two tables are in
// UI_ConstructorActivity.cpp; the views' controllers fill the rest in; until
// then the inbox dock only shows and hides.

#include "app/UI_Constructor.h"

#include "ui_UI_Constructor.h"
#include "views/MessagePanel.h"

#include <QDockWidget>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

void UI_Constructor::ensureMessageDock()
{
    if (m_messageDock)
        return;
    m_messagePanel = new MessagePanel{m_engine.inboxStorage.path(), this};
    m_messageDock = new QDockWidget{tr("Message Inbox"), this};
    m_messageDock->setObjectName("messageInboxDock");
    m_messageDock->setWidget(m_messagePanel);
    m_messageDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea |
                                   Qt::BottomDockWidgetArea);
    m_messageDock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                               QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::RightDockWidgetArea, m_messageDock);
    m_messageDock->setAttribute(Qt::WA_DeleteOnClose, false);
    // Shown when asked for, or when the stored window state shows it.
    m_messageDock->hide();
    ui->actionShow_Message_Inbox->setCheckable(true);
    ui->actionShow_Message_Inbox->setChecked(false);
    connect(m_messageDock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        QSignalBlocker const blocker{ui->actionShow_Message_Inbox};
        ui->actionShow_Message_Inbox->setChecked(visible);
    });
    connect(m_messagePanel, &MessagePanel::replyMessage, this, [this](QString const& text) {
        addMessageText(text, true, true);
        refreshInboxCounts();
        m_callTable->display();
    });
    connect(m_messagePanel, &MessagePanel::countsUpdated, this, [this] {
        refreshInboxCounts();
        m_callTable->display();
    });
}

void UI_Constructor::messageInboxToggled(bool checked)
{
    ensureMessageDock();
    m_messageDock->setVisible(checked);
    if (checked) {
        m_messageDock->raise();
        m_messagePanel->setCall(QStringLiteral("%"));
    }
}

void UI_Constructor::refreshInboxCounts()
{
    // Senders of unread messages who were never heard join the call activity.
    for (auto const& sender : m_engine.inboxStorage.refreshInboxCounts())
        if (!m_callActivity.calls.contains(sender.call))
            logCallActivity(sender, false);
}
