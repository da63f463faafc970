#pragma once

// Stands in for the user in front of modal dialogs and message boxes: records
// every dialog that the code under test runs and answers from a script, so no
// test ever blocks on a modal event loop.

#include "widgets/DialogPresenter.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

class ScriptedPresenter final : public DialogPresenter
{
public:
    struct Shown
    {
        QString class_name;
        QString title;
        QString text;        // message boxes only
        QString informative; // message boxes only
        QString detail;      // message boxes only
        QMessageBox::Icon icon{QMessageBox::NoIcon};
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton default_button{QMessageBox::NoButton};
        QWidget* parent{nullptr};
    };

    using Answer = std::function<int(QDialog&)>;

    ScriptedPresenter() { install(this); }
    ~ScriptedPresenter() override { install(nullptr); }
    ScriptedPresenter(ScriptedPresenter const&) = delete;
    ScriptedPresenter& operator=(ScriptedPresenter const&) = delete;

    // The next message box is answered by pressing this button.
    void press(QMessageBox::StandardButton button)
    {
        script_.push_back([button](QDialog& dialog) {
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            box.button(button)->click();
            return box.result();
        });
    }

    // The next dialog is handled by this function, whose result is the run's.
    void then(Answer answer) { script_.push_back(std::move(answer)); }

    int run(QDialog& dialog) override
    {
        record(dialog);
        // Without a scripted answer the dialog is closed as by its window's
        // close button.
        if (script_.empty())
            return qobject_cast<QMessageBox*>(&dialog) ? -1 : int{QDialog::Rejected};
        auto answer = std::move(script_.front());
        script_.pop_front();
        return answer(dialog);
    }

    // A dialog shown without waiting is recorded and stays open, unless the
    // script has an answer for it, which is given at once.
    void show(QDialog& dialog) override
    {
        record(dialog);
        dialog.show();
        if (script_.empty())
            return;
        auto answer = std::move(script_.front());
        script_.pop_front();
        answer(dialog);
    }

    std::vector<Shown> const& shown() const { return shown_; }
    bool script_used_up() const { return script_.empty(); }

private:
    void record(QDialog& dialog)
    {
        Shown shown;
        shown.class_name = dialog.metaObject()->className();
        shown.title = dialog.windowTitle();
        shown.parent = dialog.parentWidget();
        if (auto* const box = qobject_cast<QMessageBox*>(&dialog)) {
            shown.text = box->text();
            shown.informative = box->informativeText();
            shown.detail = box->detailedText();
            shown.icon = box->icon();
            shown.buttons = box->standardButtons();
            if (box->defaultButton())
                shown.default_button = box->standardButton(box->defaultButton());
        }
        shown_.push_back(shown);
    }

    std::deque<Answer> script_;
    std::vector<Shown> shown_;
};
