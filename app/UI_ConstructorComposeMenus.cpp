// The compose area's buttons: the reply, SNR, info and status buttons, the
// directed-query and saved-message menus under their buttons (ComposeMenus and
// ContextMenus build them) and the deselect button. They all only put text
// into the compose box; sending follows the ordinary path.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "engine/MacroButtons.h"
#include "ui_UI_Constructor.h"
#include "views/ComposeMenus.h"
#include "views/ContextMenus.h"

#include <QMenu>

void UI_Constructor::on_replyMacroButton_clicked()
{
    if (auto const text = MacroButtons::replyText(callsignSelected(), m_config, buildMacroValues()))
        m_composeMenus.insertAndSend(*text);
}

void UI_Constructor::on_snrMacroButton_clicked()
{
    auto const selected = callsignSelected();
    auto const heard = m_callActivity.calls.constFind(selected);
    auto const text =
        MacroButtons::snrText(selected, heard != m_callActivity.calls.cend() ? &*heard : nullptr,
                              m_config, driftedCurrentDateTimeUtc());
    if (text)
        m_composeMenus.insertAndSend(*text);
}

void UI_Constructor::on_infoMacroButton_clicked()
{
    if (auto const text = MacroButtons::infoText(m_config, buildMacroValues()))
        m_composeMenus.insertAndSend(*text);
}

void UI_Constructor::on_statusMacroButton_clicked()
{
    if (auto const text = MacroButtons::statusText(m_config, buildMacroValues()))
        m_composeMenus.insertAndSend(*text);
}

void UI_Constructor::on_queryButton_pressed()
{
    ComposeMenus::popupButtonMenu(ui->queryButton, [this](QMenu* menu) {
        m_contextMenus->buildQueryMenu(menu, callsignSelected());
    });
}

void UI_Constructor::on_macrosMacroButton_pressed()
{
    ComposeMenus::popupButtonMenu(ui->macrosMacroButton, [this](QMenu* menu) {
        m_composeMenus.buildSavedMessagesMenu(menu);
    });
}

void UI_Constructor::on_deselectButton_pressed()
{
    clearCallsignSelected();
}
