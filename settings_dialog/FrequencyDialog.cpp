/*
 * Builds the "Add Frequency" entry dialog from two combo boxes over models it is given, a
 * frequency editor and a description line, and reads those fields back as a frequency row.
 */
#include "settings_dialog/FrequencyDialog.h"

#include "settings_dialog/FrequencyLineEdit.h"

#include <QComboBox>
#include <QLineEdit>

FrequencyDialog::FrequencyDialog(QAbstractItemModel* regions, QAbstractItemModel* modes,
                                 QWidget* parent)
    : RowEntryDialog{tr("Add Frequency"), parent}, region_{new QComboBox{this}},
      mode_{new QComboBox{this}}, frequency_{new FrequencyLineEdit{this}}, description_{
                                                                               new QLineEdit{this}}
{
    // The combos only show the models passed in; the dialog does not own them.
    region_->setModel(regions);
    mode_->setModel(modes);
    set_fields({{tr("IARU &Region:"), region_},
                {tr("&Mode:"), mode_},
                {tr("&Frequency (MHz):"), frequency_},
                {tr("&Description:"), description_}});
}

FrequencyList_v3::Item FrequencyDialog::item() const
{
    // Mode and region are read back from each combo's shown text through Modes::value and
    // IARURegions::value.
    return {frequency_->frequency(), Modes::value(mode_->currentText()),
            IARURegions::value(region_->currentText()), description_->text().trimmed()};
}
