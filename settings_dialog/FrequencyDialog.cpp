#include "settings_dialog/FrequencyDialog.h"

#include "settings/FrequencyLineEdit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

FrequencyDialog::FrequencyDialog(QAbstractItemModel* regions, QAbstractItemModel* modes,
                                 QWidget* parent)
    : QDialog{parent}, region_{new QComboBox{this}}, mode_{new QComboBox{this}},
      frequency_{new FrequencyLineEdit{this}}, description_{new QLineEdit{this}}
{
    setWindowTitle(QCoreApplication::applicationName() + " - " + tr("Add Frequency"));
    region_->setModel(regions);
    mode_->setModel(modes);

    auto* const form = new QFormLayout;
    form->addRow(tr("IARU &Region:"), region_);
    form->addRow(tr("&Mode:"), mode_);
    form->addRow(tr("&Frequency (MHz):"), frequency_);
    form->addRow(tr("&Description:"), description_);

    auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* const layout = new QVBoxLayout{this};
    layout->addLayout(form);
    layout->addWidget(buttons);
}

FrequencyList_v3::Item FrequencyDialog::item() const
{
    return {frequency_->frequency(), Modes::value(mode_->currentText()),
            IARURegions::value(region_->currentText()), description_->text().trimmed()};
}
