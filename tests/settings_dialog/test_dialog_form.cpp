// The settings dialog's form as built: every object with its class, caption and
// tooltip, and what the constructor adds to it.

#include "tests/settings_dialog/DialogFixture.h"

#include "rig/TransceiverFactory.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QValidator>

namespace {

// One row of the texts table: object name, class name, caption and tooltip.
struct Expected
{
    QString name, class_name, text, tooltip;
};

QString unescaped(QString text)
{
    // Turns the file's two-character escapes into a newline, a tab and a single backslash, so a
    // caption or tooltip with a line break still fits on one tab-separated line.
    return text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\");
}

// The objects of the form, one a line: object name, class, caption and
// tooltip as the user reads them (a rich text as its plain text).
QList<Expected> expected_texts()
{
    QFile file{DIALOG_TEXTS};
    // A failed open is reported, but the function goes on and returns no rows, and the size check
    // in the test then stops it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QList<Expected> rows;
    for (auto const& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        auto const fields = line.split('\t');
        // A line without exactly four fields is reported and dropped rather than being read with
        // fields shifted.
        EXPECT_EQ(fields.size(), 4) << line.toStdString();
        if (fields.size() == 4)
            rows.append({fields[0], fields[1], unescaped(fields[2]), unescaped(fields[3])});
    }
    return rows;
}

QString readable(QString const& text)
{
    // Plain text is compared as it stands. Rich text is rendered and compared as its plain text,
    // so a change in markup alone does not fail the test.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    // QTextDocument writes a line break as U+2028; the table writes it as an escaped newline.
    return document.toPlainText().replace(QChar::LineSeparator, '\n');
}

QString caption_of(QWidget const* widget)
{
    // Labels are checked first and their text is flattened. QAbstractButton covers push, check and
    // radio buttons. Any other widget has an empty caption, so its row must have an empty caption
    // field.
    if (auto const* label = qobject_cast<QLabel const*>(widget))
        return readable(label->text());
    if (auto const* group = qobject_cast<QGroupBox const*>(widget))
        return group->title();
    if (auto const* button = qobject_cast<QAbstractButton const*>(widget))
        return button->text();
    return {};
}

// Where the dialog shows the stored settings in place of the form's text: the
// line edits, the save directory and the font buttons.
bool shows_stored_value(QWidget const* widget)
{
    static QStringList const names{"save_path_display_label",
                                   "font_push_button",
                                   "tableFontButton",
                                   "rxFontButton",
                                   "txFontButton",
                                   "composeFontButton"};
    // Every QLineEdit counts, whatever its name. The named buttons and label get their text from
    // the stored settings when the dialog opens.
    return qobject_cast<QLineEdit const*>(widget) || names.contains(widget->objectName());
}

using DialogForm = DialogFixture;

TEST_F(DialogForm, EveryObjectHasItsClassCaptionAndTooltip)
{
    auto& dialog = open();
    EXPECT_EQ(dialog.objectName(), "configuration_dialog");
    EXPECT_EQ(dialog.windowTitle(), "Settings");

    auto const rows = expected_texts();
    // Over 250 rows: a table that failed to load or was cut short cannot pass by checking next to
    // nothing.
    ASSERT_GT(rows.size(), 250);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        auto* const widget = dialog.findChild<QWidget*>(row.name);
        ASSERT_NE(widget, nullptr);
        // The class name must match exactly, so a subclass of the expected class fails.
        EXPECT_STREQ(widget->metaObject()->className(), row.class_name.toLatin1().constData());
        if (row.text.startsWith("TAB:")) {
            // A page: its caption and tooltip are those of its tab.
            auto* const tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
            ASSERT_NE(tabs, nullptr);
            auto const index = tabs->indexOf(widget);
            // The text after the four-character "TAB:" prefix is the tab's caption.
            EXPECT_EQ(tabs->tabText(index), row.text.mid(4));
            EXPECT_EQ(tabs->tabToolTip(index), row.tooltip);
            continue;
        }
        // For widgets that show stored values, the caption is skipped but the tooltip below is
        // still checked.
        if (!shows_stored_value(widget)) {
            EXPECT_EQ(caption_of(widget), row.text);
        }
        EXPECT_EQ(readable(widget->toolTip()), row.tooltip);
    }
}

TEST_F(DialogForm, PagesComeInTheirOrder)
{
    auto& dialog = open();
    auto* const tabs = find<QTabWidget>("configuration_tabs");
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{"general_tab", "radio_tab", "audio_tab", "reporting_tab",
                                  "frequencies_tab", "tx_macros_tab", "notifications_tab",
                                  "colors_tab", "diagnostics_tab"}));
    // The page enum is mapped to a tab by name: saved_messages_page opens tx_macros_tab. Selecting
    // through the dialog and through the configuration both move the tabs.
    dialog.select_tab(SettingsDialog::saved_messages_page);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "tx_macros_tab");
    config_->select_tab(SettingsDialog::radio_page);
    EXPECT_EQ(tabs->currentWidget()->objectName(), "radio_tab");

    // The items of the lists, and the parts of texts the table above does not hold.
    auto const items = [this](char const* name) {
        QStringList texts;
        auto* const box = find<QComboBox>(name);
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    };
    EXPECT_EQ(items("CAT_serial_baud_combo_box"),
              (QStringList{"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(items("force_DTR_combo_box"), (QStringList{"", "High", "Low"}));
    EXPECT_EQ(items("sound_output_channel_combo_box"),
              (QStringList{"Mono", "Left", "Right", "Both"}));
    // The PTT port list ends with USB then CAT, whatever serial ports come before them.
    EXPECT_EQ(items("PTT_port_combo_box").constLast(), "CAT");
    EXPECT_EQ(items("PTT_port_combo_box").at(items("PTT_port_combo_box").size() - 2), "USB");
    EXPECT_EQ(items("rig_combo_box").constFirst(), TransceiverFactory::basic_transceiver_name_);

    auto* const table = find<QTableWidget>("notifications_table_widget");
    ASSERT_EQ(table->columnCount(), 4);
    EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Event");
    EXPECT_EQ(table->horizontalHeaderItem(2)->text(), "Sound File");
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "");

    // The two suffixes differ in their leading spaces: two for the TX delay, one for the poll
    // interval.
    EXPECT_EQ(find<QDoubleSpinBox>("sbTxDelay")->suffix(), "  s");
    EXPECT_EQ(find<QSpinBox>("CAT_poll_interval_spin_box")->suffix(), " s");
    auto* const heartbeat = find<QSpinBox>("heartbeat_spin_box");
    // The spin boxes write their value in words; at 0 the aging box shows "Disabled" in place of a
    // number.
    EXPECT_EQ(heartbeat->text(), "every 30 minutes");
    auto* const aging = find<QSpinBox>("callsign_aging_spin_box");
    aging->setValue(0);
    EXPECT_EQ(aging->text(), "Disabled");
    aging->setValue(5);
    EXPECT_EQ(aging->text(), "5 minutes");
    // Copying stays off until a report has been run.
    EXPECT_FALSE(find<QPushButton>("copy_diagnostics_button")->isEnabled());
    // Each sound label's buddy is its own combo box, not the other page's.
    EXPECT_EQ(find<QLabel>("notification_sound_output_label")->buddy()->objectName(),
              "notification_sound_output_combo_box");
    EXPECT_EQ(find<QLabel>("sound_output_label")->buddy()->objectName(), "sound_output_combo_box");
}

TEST_F(DialogForm, ConstructionWidensPortsAndNumbersTheButtons)
{
    open();
    struct Range
    {
        char const* name;
        int maximum;
    };
    for (auto const& [name, maximum] :
         {Range{"udp_server_port_spin_box", 65535}, Range{"juniper_server_port_spin_box", 65535},
          Range{"cobalt_server_port_spin_box", 65535}, Range{"tcp_server_port_spin_box", 65534},
          Range{"aprs_server_port_spin_box", 65534}}) {
        auto* const box = find<QSpinBox>(name);
        // 65535 is above some maxima and is clamped: the TCP and APRS ports stop at 65534, the
        // other three take it.
        box->setValue(65535);
        EXPECT_EQ(box->value(), maximum) << name;
    }

    struct Id
    {
        char const* button;
        int id;
    };
    // The ids the constructor gives the radio buttons in their groups. They are what the dialog
    // reads as the chosen option, so a changed id changes what is stored.
    for (auto const& [button, id] : {Id{"CAT_default_bit_radio_button", 9},
                                     Id{"CAT_7_bit_radio_button", 7},
                                     Id{"CAT_8_bit_radio_button", 8},
                                     Id{"CAT_default_stop_bit_radio_button", 3},
                                     Id{"CAT_one_stop_bit_radio_button", 1},
                                     Id{"CAT_two_stop_bit_radio_button", 2},
                                     Id{"CAT_handshake_default_radio_button", 0},
                                     Id{"CAT_handshake_none_radio_button", 1},
                                     Id{"CAT_handshake_xon_radio_button", 2},
                                     Id{"CAT_handshake_hardware_radio_button", 3},
                                     Id{"PTT_VOX_radio_button", 0},
                                     Id{"PTT_CAT_radio_button", 1},
                                     Id{"PTT_DTR_radio_button", 2},
                                     Id{"PTT_RTS_radio_button", 3},
                                     Id{"TX_source_mic_radio_button", 0},
                                     Id{"TX_source_data_radio_button", 1},
                                     Id{"mode_none_radio_button", 0},
                                     Id{"mode_USB_radio_button", 1},
                                     Id{"mode_data_radio_button", 2},
                                     Id{"split_none_radio_button", 0},
                                     Id{"split_rig_radio_button", 1},
                                     Id{"split_emulate_radio_button", 2}}) {
        auto* const radio = find<QAbstractButton>(button);
        ASSERT_NE(radio->group(), nullptr) << button;
        EXPECT_EQ(radio->group()->id(radio), id) << button;
    }

    // The font buttons name the font they set.
    auto const font = config_->stored().text_font();
    // The caption holds the stored font's family and point size, so it changes whenever the stored
    // font changes.
    EXPECT_EQ(find<QPushButton>("font_push_button")->text(),
              QString{"Application Font (%1 %2)"}.arg(font.family()).arg(font.pointSize()));
    EXPECT_EQ(find<QPushButton>("rxFontButton")->text(),
              QString{"Font (%1 %2)"}
                  .arg(config_->stored().rx_text_font().family())
                  .arg(config_->stored().rx_text_font().pointSize()));
}

TEST_F(DialogForm, MessageFieldsRefuseControlCharactersAndShowCapitals)
{
    open();
    for (auto const* name :
         {"add_macro_line_edit", "info_message_line_edit", "reply_message_line_edit",
          "cq_message_line_edit", "hb_message_line_edit", "status_message_line_edit",
          "groups_line_edit"}) {
        auto const* validator = find<QLineEdit>(name)->validator();
        ASSERT_NE(validator, nullptr) << name;
        // Tab, newline and U+001F stand for control characters. Each is rejected outright as
        // Invalid, not Intermediate, so it can never be typed in.
        for (QString text : {QString{"A\tB"}, QString{"A\nB"}, QString{QChar{0x1f}}}) {
            int pos = 0;
            EXPECT_EQ(validator->validate(text, pos), QValidator::Invalid) << name;
        }
        // Spaces, punctuation, a non-ASCII symbol and angle-bracket tags must all be Acceptable.
        QString fine{"CQ de K1ABC @ALLCALL \u2662 <MYGRID4> 73!"};
        int pos = 0;
        EXPECT_EQ(validator->validate(fine, pos), QValidator::Acceptable) << name;
    }
    for (auto const* name : {"callsign_line_edit", "grid_line_edit", "auto_whitelist_line_edit",
                             "add_macro_line_edit"})
        EXPECT_EQ(find<QLineEdit>(name)->font().capitalization(), QFont::AllUppercase) << name;
    auto* const macro = find<QLineEdit>("add_macro_line_edit");
    macro->setText("tnx");
    // The text stays lowercase in the field; only how it is drawn changes.
    EXPECT_EQ(macro->text(), "tnx");
}

TEST_F(DialogForm, ClickingAutoSwitchIsAnnouncedAtOnceEvenWhenCancelled)
{
    auto& dialog = open();
    QSignalSpy announced{config_.get(), &Configuration::auto_switch_bands_changed};
    dialog.show();
    auto* const box = find<QCheckBox>("auto_switch_bands_check_box");
    box->click();
    // The signal comes on the click itself, before Ok, and carries the new state, true.
    ASSERT_EQ(announced.size(), 1);
    EXPECT_TRUE(announced.front().front().toBool());
    EXPECT_TRUE(find<QWidget>("stations_table_view")->isEnabled());
    dialog.reject();
    EXPECT_FALSE(box->isChecked());
    // Reject unchecks the box and disables the stations table again, and the stored setting stays
    // false.
    EXPECT_FALSE(find<QWidget>("stations_table_view")->isEnabled());
    EXPECT_FALSE(config_->stored().auto_switch_bands());
}

} // namespace
