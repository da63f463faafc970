/*
 * These tests check the editors used for frequency cells. FrequencyLineEdit and
 * FrequencyDeltaLineEdit show hertz values as megahertz with six decimals and parse them back, and
 * their validators classify text as it is typed. ForeignKeyDelegate offers a combo of another
 * model's rows, and item_editor_factory maps 64-bit unsigned and signed cells to the two line
 * edits. The fixture sets the C locale before each test so that '.' is the decimal separator for
 * both display and parsing.
 */
#include "settings_dialog/ForeignKeyDelegate.h"
#include "settings_dialog/FrequencyLineEdit.h"
#include "settings_dialog/ItemEditorFactory.h"

#include "settings/IARURegions.h"

#include <QComboBox>
#include <QItemEditorFactory>
#include <QLocale>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditorsTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(EditorsTest, FrequencyLineEditShowsAndReadsMegahertz)
{
    FrequencyLineEdit edit;
    edit.frequency(14078000);
    EXPECT_EQ(edit.text(), "14.078000");
    edit.setText("14.078");
    EXPECT_EQ(edit.frequency(), 14078000u);
    edit.setText("");
    EXPECT_EQ(edit.frequency(), 0u);
    // Negative text reads as 0.
    edit.setText("-14.078"); // set by code, past the validator
    EXPECT_EQ(edit.frequency(), 0u);

    // The user property is what item views read and write.
    EXPECT_EQ(edit.metaObject()->userProperty().name(), QByteArray{"frequency"});
    edit.setProperty("frequency", QVariant::fromValue<Radio::Frequency>(7078000));
    EXPECT_EQ(edit.property("frequency").value<Radio::Frequency>(), 7078000u);
}

TEST_F(EditorsTest, FrequencyDeltaLineEditTakesSignedValues)
{
    FrequencyDeltaLineEdit edit;
    // -500 Hz shows as -0.000500 MHz, and -1.5 MHz reads back as -1500000 Hz.
    edit.frequency_delta(-500);
    EXPECT_EQ(edit.text(), "-0.000500");
    edit.setText("-1.5");
    EXPECT_EQ(edit.frequency_delta(), -1500000);
    EXPECT_EQ(edit.metaObject()->userProperty().name(), QByteArray{"frequency_delta"});
    int pos = 0;
    QString input{"-0.001"};
    EXPECT_EQ(edit.validator()->validate(input, pos), QValidator::Acceptable);
}

struct ValidatorCase
{
    char const* input;
    QValidator::State state;
};

TEST_F(EditorsTest, FrequencyValidator)
{
    FrequencyLineEdit edit;
    // A seventh decimal is finer than one hertz and is Invalid. An empty string or a lone '.' is
    // Intermediate, so typing can continue. The large three-decimal value is still Acceptable.
    ValidatorCase const cases[] = {
        {"14.078", QValidator::Acceptable}, {"14.0780001", QValidator::Invalid},
        {"-1", QValidator::Invalid},        {".", QValidator::Intermediate},
        {"", QValidator::Intermediate},     {"1844674407370.955", QValidator::Acceptable},
        {"abc", QValidator::Invalid},
    };
    for (auto const& c : cases) {
        QString input{c.input};
        // The cursor is placed at the end, as it is after typing.
        int pos = input.size();
        EXPECT_EQ(edit.validator()->validate(input, pos), c.state) << c.input;
    }
}

TEST(ForeignKeyDelegate, ComboBoxOffersEveryRowWithoutReferencingModel)
{
    IARURegions regions;
    ForeignKeyDelegate delegate{&regions, 0};
    QWidget parent;
    QStandardItemModel table{1, 1};
    // The editor is a child of parent. The unique_ptr deletes it first, which detaches it before
    // parent, declared earlier, is destroyed.
    std::unique_ptr<QWidget> editor{
        delegate.createEditor(&parent, QStyleOptionViewItem{}, table.index(0, 0))};
    auto* const combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->hasFrame());
    // The combo lists all four rows of the regions model. The one-cell table passed as the index's
    // model contributes nothing to the list.
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(2), "Region 2");
}

TEST(ItemEditorFactory, EditsSixtyFourBitCellsAsMegahertz)
{
    QWidget parent;
    std::unique_ptr<QWidget> const unsigned_editor{
        item_editor_factory()->createEditor(QMetaType::ULongLong, &parent)};
    EXPECT_NE(qobject_cast<FrequencyLineEdit*>(unsigned_editor.get()), nullptr);
    // valuePropertyName makes item views use the frequency user property for ULongLong cells.
    EXPECT_EQ(item_editor_factory()->valuePropertyName(QMetaType::ULongLong), "frequency");
    std::unique_ptr<QWidget> const signed_editor{
        item_editor_factory()->createEditor(QMetaType::LongLong, &parent)};
    EXPECT_NE(qobject_cast<FrequencyDeltaLineEdit*>(signed_editor.get()), nullptr);
    std::unique_ptr<QWidget> const text_editor{
        item_editor_factory()->createEditor(QMetaType::QString, &parent)};
    EXPECT_NE(text_editor, nullptr); // other types fall back to the default factory
}

} // namespace
