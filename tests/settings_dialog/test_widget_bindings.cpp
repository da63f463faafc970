// The settings declared with a widget of the settings dialog: each names a
// widget of the form of its own, and what the user sets there reaches the file.

#include "tests/settings_dialog/DialogFixture.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMetaProperty>
#include <QSet>
#include <QSpinBox>

namespace {

using WidgetBindings = DialogFixture;

TEST_F(WidgetBindings, EveryBoundSettingNamesAWidgetOfItsOwn)
{
    open();
    QSet<QString> names;
    for (auto const& binding : config_->stored_settings().bindings()) {
        QString const name{binding.widget.widget};
        EXPECT_FALSE(names.contains(name)) << "bound twice: " << name.toStdString();
        names.insert(name);
        // A button group shows the value by its buttons' ids.
        if (dialog_->findChild<QButtonGroup*>(name))
            continue;
        auto const* const widget = find<QWidget>(binding.widget.widget);
        if (widget) {
            EXPECT_TRUE(widget->metaObject()->userProperty().isValid()) << name.toStdString();
        }
    }
    EXPECT_GE(names.size(), 60);
}

// Every bound switch turned over, every bound number moved to the other end of
// its range and every bound button group's choice moved is what a store
// reading the file afresh shows.
TEST_F(WidgetBindings, WhatOkTakesFromEachSwitchAndNumberIsWhatTheNextStartShows)
{
    open();
    QMap<QString, QVariant> edited;
    auto const edit = [&] {
        for (auto const& binding : config_->stored_settings().bindings()) {
            if (auto* const group = dialog_->findChild<QButtonGroup*>(binding.widget.widget)) {
                auto const buttons = group->buttons();
                auto* const other = buttons.front()->isChecked() ? buttons.back() : buttons.front();
                other->setChecked(true);
                edited[group->objectName()] = group->checkedId();
                continue;
            }
            auto* const widget = find<QWidget>(binding.widget.widget);
            if (auto* const box = qobject_cast<QCheckBox*>(widget)) {
                box->setChecked(!box->isChecked());
                edited[box->objectName()] = box->isChecked();
            } else if (auto* const spin = qobject_cast<QSpinBox*>(widget)) {
                spin->setValue(spin->value() == spin->minimum() ? spin->maximum()
                                                                : spin->minimum());
                edited[spin->objectName()] = spin->value();
            } else if (auto* const spin = qobject_cast<QDoubleSpinBox*>(widget)) {
                spin->setValue(spin->value() == spin->minimum() ? spin->maximum()
                                                                : spin->minimum());
                edited[spin->objectName()] = spin->value();
            }
        }
    };
    user_.then([&](QDialog& dialog) {
        edit();
        dialog.accept();
        return dialog.result();
    });
    ASSERT_EQ(dialog_->exec(), QDialog::Accepted);
    ASSERT_GE(edited.size(), 40);

    close();
    build();
    for (auto entry = edited.cbegin(); entry != edited.cend(); ++entry) {
        if (auto const* const group = dialog_->findChild<QButtonGroup*>(entry.key())) {
            EXPECT_EQ(group->checkedId(), entry.value()) << entry.key().toStdString();
            continue;
        }
        auto const* const widget = find<QWidget>(entry.key().toLatin1().constData());
        EXPECT_EQ(widget->metaObject()->userProperty().read(widget), entry.value())
            << entry.key().toStdString();
    }
}

} // namespace
