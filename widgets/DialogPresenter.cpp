#include "widgets/DialogPresenter.h"

#include <QDialog>

namespace {

class ModalPresenter final : public DialogPresenter
{
public:
    int run(QDialog& dialog) override { return dialog.exec(); }
};

DialogPresenter* installed = nullptr;

} // namespace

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
