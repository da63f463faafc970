// The radio page: the rig list, the port fields, what the chosen rig allows,
// the parameters it gathers, and Test PTT.

#include "tests/settings_dialog/DialogFixture.h"

#include "rig/TransceiverFactory.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

using TF = TransceiverFactory;

// Adds rig-picking helpers to DialogFixture; each helper looks its widget up by object name, so
// these tests depend on those names in the dialog's form.
class RadioPage : public DialogFixture
{
protected:
    // The first registered rigs of a port kind, in name order.
    QStringList rigs_of(TF::Capabilities::PortType type, int count) const
    {
        QStringList names;
        auto const& rigs = config_->transceiver_factory().supported_transceivers();
        // Stops once count names are collected; with too few rigs of the kind the list comes back
        // shorter, which each caller catches with ASSERT_EQ before indexing it.
        for (auto rig = rigs.cbegin(); rig != rigs.cend() && names.size() < count; ++rig)
            if (rig->port_type == type && rig.key() != TF::basic_transceiver_name_)
                names << rig.key();
        return names;
    }

    // Changing the combo's current text changes the current item, so the page's handlers for a new
    // rig have run before the next line checks them.
    void choose_rig(QString const& name) { find<QComboBox>("rig_combo_box")->setCurrentText(name); }
    void click(char const* button) { find<QAbstractButton>(button)->click(); }
    QComboBox* cat_port() { return find<QComboBox>("CAT_port_combo_box"); }
};

TEST_F(RadioPage, TheRigListStartsWithNoneThenFollowsTheAlphabet)
{
    open();
    auto* const rigs = find<QComboBox>("rig_combo_box");
    // More than three items leaves at least two adjacent pairs after "None" for the order check
    // below.
    ASSERT_GT(rigs->count(), 3);
    EXPECT_EQ(rigs->itemText(0), TF::basic_transceiver_name_);
    // Starts at 2 because item 0, "None", stands outside the order: with 4 items it compares item
    // 1 with 2 and 2 with 3, ignoring case.
    for (int i = 2; i < rigs->count(); ++i)
        EXPECT_LE(rigs->itemText(i - 1).toLower(), rigs->itemText(i).toLower()) << i;
    EXPECT_EQ(rigs->currentText(), TF::basic_transceiver_name_);
    // Nothing of CAT applies to the rig "None".
    EXPECT_FALSE(find<QWidget>("catTab")->isEnabled());
    EXPECT_FALSE(find<QWidget>("test_CAT_push_button")->isEnabled());
    EXPECT_FALSE(find<QWidget>("mode_group_box")->isEnabled());
    EXPECT_FALSE(find<QWidget>("split_operation_group_box")->isEnabled());
}

TEST_F(RadioPage, GatheredParametersFollowThePage)
{
    // The stored serial and USB ports are not shown while a network rig is chosen, so the gathered
    // data must carry them over untouched.
    open({{"CATSerialPort", "/dev/ttyS7"}, {"CATUSBPort", "0x1234"}});
    auto const network = rigs_of(TF::Capabilities::network, 1);
    ASSERT_EQ(network.size(), 1);

    // CAT keying means VOX for the rig without CAT.
    click("PTT_CAT_radio_button");
    EXPECT_EQ(dialog_->gather_rig_data().ptt_type, TF::PTT_method_VOX);

    choose_rig(network.front());
    cat_port()->setEditText("127.0.0.1:4532");
    // Keying is chosen again once the rig has CAT, so the type gathered below is CAT rather than
    // the VOX seen without a rig.
    click("PTT_CAT_radio_button");
    click("split_emulate_radio_button");
    auto const params = dialog_->gather_rig_data();
    EXPECT_EQ(params.rig_name, network.front());
    EXPECT_EQ(params.network_port, "127.0.0.1:4532");
    EXPECT_EQ(params.serial_port, "/dev/ttyS7") << "kept as stored";
    EXPECT_EQ(params.usb_port, "0x1234") << "kept as stored";
    EXPECT_EQ(params.ptt_type, TF::PTT_method_CAT);
    EXPECT_EQ(params.split_mode, TF::split_mode_emulate);
    // The baud rate is never touched here, so this checks the value the page begins with.
    EXPECT_EQ(params.baud, 4800);
    EXPECT_FALSE(params.force_dtr) << "no line forcing on a network rig";
}

TEST_F(RadioPage, TheCatPortFieldFollowsThePortKindOfTheRig)
{
    // Only the network port is stored, so the field shows it when a network rig is picked, even
    // after serial text was typed.
    open({{"CATNetworkPort", "localhost:4532"}});
    auto const serial = rigs_of(TF::Capabilities::serial, 2);
    auto const network = rigs_of(TF::Capabilities::network, 1);
    ASSERT_EQ(serial.size(), 2);
    ASSERT_EQ(network.size(), 1);

    choose_rig(serial[0]);
    EXPECT_EQ(find<QLabel>("CAT_port_label")->text(), "Serial Port:");
    // For a serial rig the port list ends with a "USB" entry.
    EXPECT_EQ(cat_port()->itemText(cat_port()->count() - 1), "USB");
    cat_port()->setEditText("/dev/ttyTYPED");
    choose_rig(serial[1]);
    EXPECT_EQ(cat_port()->currentText(), "/dev/ttyTYPED") << "kept between serial rigs";
    EXPECT_TRUE(find<QWidget>("CAT_serial_port_parameters_group_box")->isEnabled());

    choose_rig(network[0]);
    EXPECT_EQ(find<QLabel>("CAT_port_label")->text(), "Network Server:");
    EXPECT_EQ(cat_port()->currentText(), "localhost:4532");
    EXPECT_FALSE(find<QWidget>("CAT_serial_port_parameters_group_box")->isEnabled());
}

TEST_F(RadioPage, RtsBelongsToTheHandshakeOnTheCatPort)
{
    // The PTT line shares the CAT serial port and the stored keying is RTS.
    open({{"CATSerialPort", "/dev/ttyS9"},
          {"PTTport", "/dev/ttyS9"},
          {"PTTMethod", QVariant::fromValue(TF::PTT_method_RTS)}});
    auto const serial = rigs_of(TF::Capabilities::serial, 1);
    ASSERT_EQ(serial.size(), 1);
    choose_rig(serial.front());
    EXPECT_TRUE(find<QWidget>("PTT_RTS_radio_button")->isEnabled());
    // Hardware handshake drives RTS itself, so RTS keying and RTS forcing go disabled while DTR
    // forcing stays available.
    click("CAT_handshake_hardware_radio_button");
    EXPECT_FALSE(find<QWidget>("PTT_RTS_radio_button")->isEnabled());
    EXPECT_FALSE(find<QWidget>("force_RTS_combo_box")->isEnabled());
    EXPECT_TRUE(find<QWidget>("force_DTR_combo_box")->isEnabled());
}

TEST_F(RadioPage, TestPttWithoutAnOpenRigStaysOff)
{
    // DTR keying needs no CAT connection, so the button is live although no rig has been opened.
    open({{"PTTMethod", QVariant::fromValue(TF::PTT_method_DTR)}});
    auto* const ptt = find<QPushButton>("test_PTT_push_button");
    ASSERT_TRUE(ptt->isEnabled()) << "DTR keying works without CAT";
    ptt->click();
    // The click cannot key a rig that is not online, so the button does not stay checked and
    // nothing goes online.
    EXPECT_FALSE(ptt->isChecked());
    EXPECT_FALSE(config_->is_transceiver_online());
}

} // namespace
