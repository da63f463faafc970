#include "widgets/DialogPresenter.h"

#include <QDialog>

#include <utility>

namespace {

DialogPresenter::Unattended* innermost = nullptr;

class ModalPresenter final : public DialogPresenter
{
public:
    int run(QDialog& dialog) override
    {
        // Whoever answers this dialog is at the station: what it raises waits
        // for them, whatever the work that opened it.
        auto* const outer = std::exchange(innermost, nullptr);
        int const result = dialog.exec();
        innermost = outer;
        return result;
    }
};

DialogPresenter* installed = nullptr;

} // namespace

DialogPresenter::Unattended::Unattended() : outer_{std::exchange(innermost, this)} {}

DialogPresenter::Unattended::~Unattended()
{
    innermost = outer_;
}

void DialogPresenter::show(QDialog& dialog)
{
    dialog.show();
}

DialogPresenter& DialogPresenter::current()
{
    static ModalPresenter modal;
    return installed ? *installed : modal;
}

void DialogPresenter::install(DialogPresenter* presenter)
{
    installed = presenter;
}

DialogPresenter::Unattended* DialogPresenter::unattended()
{
    return innermost;
}
