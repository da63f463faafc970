// The confirmation before every list is cleared. What is written into the
// received-text pane (ReceivedTextPane) comes straight from the controllers;
// its context menu is ContextMenus'.

#include "app/UI_Constructor.h"

#include "widgets/DialogPresenter.h"

#include <QMessageBox>

void UI_Constructor::confirmClearAllActivity()
{
    QMessageBox box{QMessageBox::Question, tr("Clear All Activity"),
                    tr("Are you sure you would like to clear all activity?"),
                    QMessageBox::Yes | QMessageBox::No, this};
    if (DialogPresenter::current().run(box) == QMessageBox::Yes)
        clearActivity();
}
