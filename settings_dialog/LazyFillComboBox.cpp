/*
 * Overrides opening and closing the list so that each is bracketed by a notification signal around
 * the base behaviour.
 */
#include "settings_dialog/LazyFillComboBox.h"

void LazyFillComboBox::showPopup()
{
    emit about_to_show_popup();
    QComboBox::showPopup();
}

void LazyFillComboBox::hidePopup()
{
    QComboBox::hidePopup();
    emit popup_hidden();
}
