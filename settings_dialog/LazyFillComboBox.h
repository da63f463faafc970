#pragma once

#include <QComboBox>

// A combo box that says when its list is about to open, so that a receiver can
// fill it just then, and when it has closed.
class LazyFillComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LazyFillComboBox(QWidget* parent = nullptr) : QComboBox{parent} {}

    Q_SIGNAL void about_to_show_popup();
    Q_SIGNAL void popup_hidden();

    // Emits about_to_show_popup, then opens the list.
    void showPopup() override;
    // Closes the list, then emits popup_hidden.
    void hidePopup() override;
};
