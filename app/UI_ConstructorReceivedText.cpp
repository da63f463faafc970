// The received-text pane of the main window: its context menu and the
// confirmation before every list is cleared. What is written into the pane
// (ReceivedTextPane) comes straight from the controllers.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "ui_UI_Constructor.h"
#include "widgets/DialogPresenter.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

void UI_Constructor::connectReceivedText()
{
    auto* const pane = ui->textEditRX;
    pane->setContextMenuPolicy(Qt::CustomContextMenu);
    m_rxClearAction = new QAction{tr("Clear"), pane};
    m_rxSaveAsAction = new QAction{tr("Save As..."), pane};
    // Shared with the menus of the compose box and of both activity tables.
    m_clearAllListsAction = new QAction{tr("Clear All Lists"), this};
    connect(m_rxClearAction, &QAction::triggered, this, &UI_Constructor::clearRXActivity);
    connect(m_rxSaveAsAction, &QAction::triggered, this, [this] {
        m_rxTextPane->saveAs(this, DriftingDateTimeSingleton::currentDateTimeUtc().date());
    });
    connect(m_clearAllListsAction, &QAction::triggered, this,
            &UI_Constructor::confirmClearAllActivity);
    connect(pane, &QWidget::customContextMenuRequested, this,
            &UI_Constructor::showRxTextContextMenu);
}

void UI_Constructor::showRxTextContextMenu(QPoint const& position)
{
    auto* const pane = ui->textEditRX;
    auto* const menu = new QMenu{pane};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    buildEditMenu(menu, pane);
    menu->addSeparator();
    menu->addAction(m_rxClearAction);
    menu->addAction(m_clearAllListsAction);
    menu->addSeparator();
    menu->addAction(m_rxSaveAsAction);
    menu->popup(pane->mapToGlobal(position));
}

void UI_Constructor::confirmClearAllActivity()
{
    QMessageBox box{QMessageBox::Question, tr("Clear All Activity"),
                    tr("Are you sure you would like to clear all activity?"),
                    QMessageBox::Yes | QMessageBox::No, this};
    if (DialogPresenter::current().run(box) == QMessageBox::Yes)
        clearActivity();
}
