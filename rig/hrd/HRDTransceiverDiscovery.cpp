// Start of the Ham Radio Deluxe back end: discovery of the radio and its
// controls, the interface information file, the mode tables and the
// primitives on buttons and dropdowns.

#include "rig/hrd/HRDTransceiver.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>

namespace {

// Control lookups match whole names only: "^(TX)$" finds a button named TX but not "TX~Alt".
QRegularExpression whole(QString const& pattern)
{
    return QRegularExpression{QRegularExpression::anchoredPattern(pattern)};
}

// The items of the mode dropdown that stand for each mode, in the order in
// which an item read back is turned into a mode: an item listed for several
// modes reads as the first of them.
struct ModePattern
{
    Transceiver::MODE mode;
    char const* items;
};
// An item named USB matches both the USB and DIG_U rows and reads back as USB, the earlier row;
// get_data_mode then tells the digital variant apart.
constexpr ModePattern mode_patterns[] = {
    {Transceiver::CW, R"(^(CW|CW\(N\))|CWL$)"},
    {Transceiver::CW_R, R"(^(CW-R|CW-R\(N\)|CW|CWU)$)"},
    {Transceiver::LSB, R"(^(LSB\(N\)|LSB)$)"},
    {Transceiver::USB, R"(^(USB\(N\)|USB)$)"},
    {Transceiver::DIG_U, R"(^(DIG|DIGU|DATA-U|PKT-U|DATA|USER-U|USB)$)"},
    {Transceiver::DIG_L, R"(^(DIG|DIGL|DATA-L|PKT-L|DATA-R|USER-L|LSB)$)"},
    {Transceiver::FSK, R"(^(DIG|FSK|RTTY|RTTY-LSB)$)"},
    {Transceiver::FSK_R, R"(^(DIG|FSK-R|RTTY-R|RTTY|RTTY-USB)$)"},
    {Transceiver::AM, R"(^(AM|DSB|SAM|DRM)$)"},
    {Transceiver::FM, R"(^(FM|FM\(N\)|FM-N|WFM)$)"},
    {Transceiver::DIG_FM, R"(^(PKT-FM|PKT|FM)$)"},
};

// The whole reply is trimmed before splitting. By default empty pieces are dropped, so "a,,b"
// yields two names.
QStringList split_reply(QString const& reply, QChar separator,
                        Qt::SplitBehavior behaviour = Qt::SkipEmptyParts)
{
    return reply.trimmed().split(separator, behaviour);
}

// Button and slider names are kept in the "~" form used in commands, and the lookup patterns match
// that form, e.g. "RX~A".
QStringList with_tildes(QStringList names)
{
    for (auto& name : names)
        name.replace(' ', '~');
    return names;
}

} // namespace

int HRDTransceiver::do_start()
{
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: starting";
    // Clearing this flag lets a server that went silent during an earlier run be asked again.
    unanswered_ = false;
    if (ptt_rig_)
        ptt_rig_->open();
    connect_to_server();

    auto const directory = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir{}.mkpath(directory);
    // The file is truncated, so it always describes the latest start only.
    QFile file{QDir{directory}.absoluteFilePath("HRD Interface Information.txt")};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw error{tr("Failed to open file \"%1\": %2.").arg(file.fileName(), file.errorString())};
    QTextStream information{&file};

    auto const id = send_command("get id", false, false);
    auto const version = send_command("get version", false, false);
    information << "Id: " << id << '\n' << "Version: " << version << '\n';
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: Id:" << id;
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: Version:" << version;

    // Each entry is a number, a colon and a name, e.g. "1:Radio A,2:Radio B". A number that does
    // not parse is stored as 0.
    auto const radios = split_reply(send_command("get radios", false, false), ',');
    if (radios.isEmpty()) {
        qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: no rig found";
        throw error{tr("Ham Radio Deluxe: no rig found")};
    }
    information << "Radios:" << '\n';
    radios_.clear();
    for (auto const& entry : radios) {
        information << '\t' << entry << '\n';
        auto const pieces = split_reply(entry, ':');
        // An entry without a name can never be the current radio.
        if (pieces.size() < 2)
            continue;
        bool ok;
        auto const number = pieces[0].toUInt(&ok);
        radios_ << RadioEntry{ok ? number : 0, pieces[1]};
    }
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: radios:-";
    for (auto const& radio : std::as_const(radios_))
        qCDebug(transceiverbase_velox).noquote()
            << "HRDTransceiver::do_start:"
            << QString{"\t[%1] %2"}.arg(radio.number).arg(radio.name);

    // The name is only written to the file and checked for emptiness here; the first addressed
    // command's recheck is what sets current_radio_.
    auto const radio_name = send_command("get radio", false, false, true);
    information << "Current radio: " << radio_name << '\n';
    if (radio_name.isEmpty()) {
        qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: no rig found";
        throw error{tr("Ham Radio Deluxe: no rig found")};
    }

    discover_controls(information, radio_name);
    find_controls(radio_name);
    // read_initial_state switches the radio to VFO B and back, so it runs only on single-VFO
    // radios that have a way to do that.
    if (vfo_count_ == 1 && ((button_vfo_a_ >= 0 && button_vfo_b_ >= 0) || button_vfo_swap_ >= 0))
        read_initial_state();
    // The resolution code becomes do_start's result.
    return measure_resolution();
}

void HRDTransceiver::discover_controls(QTextStream& information, QString const& radio_name)
{
    bool ok;
    // This is the first addressed command, so its recheck_radio runs before it and selects
    // current_radio_. A reply that does not parse gives a count of 0.
    vfo_count_ = send_command("get vfo-count").trimmed().toUInt(&ok);
    if (!ok)
        vfo_count_ = 0;
    information << "VFO count: " << vfo_count_ << '\n';
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: vfo count:" << vfo_count_;

    buttons_ = with_tildes(split_reply(send_command("get buttons"), ','));
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: HRD Buttons: " << buttons_;
    information << "Buttons: {" << buttons_.join(", ") << "}\n";

    // Dropdown names keep their spaces and are sent inside braces.
    dropdown_names_ = split_reply(send_command("get dropdowns"), ',');
    dropdowns_.clear();
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: Dropdowns:";
    information << "Dropdowns:" << '\n';
    for (auto const& name : std::as_const(dropdown_names_)) {
        // Empty items are kept so that each position equals the server's own item index.
        // set_dropdown sends that index, and get_dropdown returns it.
        auto const items =
            split_reply(send_command("get dropdown-list {" + name + '}'), ',', Qt::KeepEmptyParts);
        dropdowns_[name] = items;
        qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start:\t" << name << ":" << items;
        information << '\t' << name << ": {" << items.join(", ") << "}\n";
    }

    slider_names_ = with_tildes(split_reply(send_command("get sliders"), ','));
    slider_ranges_.clear();
    qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start: Sliders:-";
    information << "Sliders:" << '\n';
    for (auto const& name : std::as_const(slider_names_)) {
        auto const range =
            split_reply(send_command("get slider-range " + radio_name + ' ' + name), ',');
        slider_ranges_[name] = range;
        qCDebug(transceiverbase_velox) << "HRDTransceiver::do_start:\t" << name << ":" << range;
        information << '\t' << name << ": {" << range.join(", ") << "}\n";
    }
}

// Every control is looked up again at each start: the server's radio may
// have changed since the last one.
void HRDTransceiver::find_controls(QString const& radio_name)
{
    // Each lookup yields -1 when the radio has no such control. The result is used as -1 by the
    // operations and by the list lookups, which then find nothing.
    button_rx_a_ = find_button(whole("^(RX~A)$"));
    button_rx_b_ = find_button(whole("^(RX~B)$"));
    button_vfo_a_ = find_button(whole("^(VFO~A|Main)$"));
    button_vfo_b_ = find_button(whole("^(VFO~B|Sub)$"));
    button_vfo_swap_ = find_button(whole("^(A~/~B)$"));
    button_split_ = find_button(whole("^(Spl~On|Spl_On|Split|Split~On)$"));
    button_split_off_ = find_button(whole("^(Spl~Off|Spl_Off|Split~Off)$"));

    // The receiver dropdown tells which VFO listens only on radios without a
    // split dropdown.
    dropdown_split_ = find_dropdown(whole("^(Split)$"));
    split_on_items_ = find_dropdown_selection(dropdown_split_, whole("^(On)$"));
    split_off_items_ = find_dropdown_selection(dropdown_split_, whole("^(Off)$"));
    dropdown_receiver_ = dropdown_split_ < 0 ? find_dropdown(whole("^Receiver$")) : -1;
    rx_a_items_ = find_dropdown_selection(dropdown_receiver_, whole("^(RX / Off)$"));
    rx_b_items_ = find_dropdown_selection(dropdown_receiver_, whole("^(Mute / RX)$"));

    button_tx_a_ = find_button(whole("^(TX~main|TX~-~A|TX~A)$"));
    button_tx_b_ = find_button(whole("^(TX~sub|TX~-~B|TX~B)$"));

    dropdown_mode_a_ = find_dropdown(whole("^(Main Mode|Mode|Mode A)$"));
    mode_table_a_.clear();
    if (dropdown_mode_a_ >= 0)
        map_modes(dropdown_mode_a_, &mode_table_a_);
    dropdown_mode_b_ = find_dropdown(whole("^(Sub Mode|Mode B)$"));
    mode_table_b_.clear();
    if (dropdown_mode_b_ >= 0)
        map_modes(dropdown_mode_b_, &mode_table_b_);

    // The single Data button is considered only for a radio whose name starts with "IC".
    button_data_ = radio_name.startsWith("IC") ? find_button(whole("^(Data)$")) : -1;
    button_data_on_ = find_button(whole(R"(^(DATA-ON\(mid\))$)"));
    button_data_off_ = find_button(whole("^(DATA-OFF)$"));
    dropdown_data_ = find_dropdown(whole("^(Data)$"));
    data_on_items_ = find_dropdown_selection(dropdown_data_, whole("^(On|Data1|D1|D1-FIL1)$"));
    data_off_items_ = find_dropdown_selection(dropdown_data_, whole("^(Off)$"));

    button_ptt_ = find_button(whole("^(TX)$"));
    button_ptt_alt_ = find_button(whole("^(TX~Alt|TX~Data)$"));
}

void HRDTransceiver::read_initial_state()
{
    // Reads the frequency and mode of whichever VFO is selected. Without a mode dropdown, the item
    // is -1 and the mode reads as UNK.
    auto const read = [this](Frequency& frequency, MODE& mode) {
        frequency = get_frequency();
        mode = get_data_mode(lookup_mode(get_dropdown(dropdown_mode_a_), mode_table_a_), false);
    };
    Frequency f1, f2;
    MODE m1, m2;
    read(f1, m1);
    // Without a B button the swap button is pressed. The check in do_start guarantees that one of
    // them exists, since set_button throws on -1.
    set_button(button_vfo_b_ >= 0 ? button_vfo_b_ : button_vfo_swap_);
    read(f2, m2);
    // The VFO B reading is reported as the other frequency.
    update_other_frequency(f2);
    set_button(button_vfo_a_ >= 0 ? button_vfo_a_ : button_vfo_swap_);
    // When both sides read identical values, A is read again after switching back, and that
    // reading is the one reported.
    if (f1 == f2 && m1 == m2)
        read(f1, m1);
    update_rx_frequency(f1);
    update_mode(m1);
}

// Asks for 55 Hz above a whole hundred and reads back what the radio made of
// it: 1 for a radio that rounds to 10 Hz, 2 for one that rounds more coarsely,
// 0 for 1 Hz steps or a behaviour the probe does not recognise.
int HRDTransceiver::measure_resolution()
{
    // An unreadable frequency (0), or one not a multiple of 10, returns 0 without probing; e.g.
    // 14074003 already shows 1 Hz steps.
    auto const f = get_frequency();
    if (!f || f % 10)
        return 0;
    // Trace for f = 14074000: base is 14074000 and the probe asks for 14074055. A reading of
    // 14074060 gives offset 5; a reading of 14074100 gives offset 45 and code 2. Any other offset
    // gives code 0.
    auto const base = f - f % 100;
    int code = 0;
    send_simple_command(QString{"set frequency-hz %1"}.arg(base + 55));
    auto const offset = static_cast<Radio::FrequencyDelta>(get_frequency() - (base + 55));
    if (offset == 5) {
        // After offset 5, asking for 14074051 tells the two cases apart: a reading of 14074060
        // gives code 2, and any other reading, such as 14074050, gives code 1.
        send_simple_command(QString{"set frequency-hz %1"}.arg(base + 51));
        code = get_frequency() == base + 60 ? 2 : 1;
    } else if (offset == 45) {
        code = 2;
    }
    // The frequency found at the start is set again whatever the probe found.
    send_simple_command(QString{"set frequency-hz %1"}.arg(f));
    return code;
}

int HRDTransceiver::find_button(QRegularExpression const& pattern) const
{
    // When several names match, the first in the list wins; when none does, the result is -1.
    return static_cast<int>(buttons_.indexOf(pattern));
}

int HRDTransceiver::find_dropdown(QRegularExpression const& pattern) const
{
    return static_cast<int>(dropdown_names_.indexOf(pattern));
}

HRDTransceiver::ItemList
HRDTransceiver::find_dropdown_selection(int dropdown, QRegularExpression const& pattern) const
{
    ItemList items;
    // For dropdown -1, or a name with no list, the name lookup yields an empty name and the list
    // is empty, so the result is empty. Callers may therefore pass a dropdown the radio lacks.
    auto const list = dropdowns_.value(dropdown_names_.value(dropdown));
    // The scan runs from the last item to the first, so positions come out in descending order.
    // For {"LSB","USB","DIG"}, DIG_U gets [2,1].
    for (auto item = list.size() - 1; item >= 0; --item)
        if (pattern.match(list[item]).hasMatch())
            items << static_cast<int>(item);
    return items;
}

void HRDTransceiver::map_modes(int dropdown, ModeItemTable* table)
{
    // One row is added per pattern, including rows with no items; lookup_mode uses an empty row to
    // reject a mode the radio lacks.
    for (auto const& row : mode_patterns)
        table->append({row.mode, find_dropdown_selection(dropdown, whole(row.items))});
    qCDebug(transceiverbase_velox)
        << "HRDTransceiver::map_modes: for dropdown" << dropdown_names_.value(dropdown);
    auto const items = dropdowns_.value(dropdown_names_.value(dropdown));
    for (auto const& [mode, positions] : std::as_const(*table))
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::operator(): \t" << mode << "<->"
            << (positions.isEmpty() ? QString{"None"} : items.value(positions.first()));
}

int HRDTransceiver::lookup_mode(MODE mode, ModeItemTable const& table) const
{
    // Returns the row's first entry, which is its highest position: with DIG_U mapped to [2,1],
    // item 2 is set.
    for (auto const& [row_mode, items] : table) {
        if (row_mode != mode)
            continue;
        if (items.isEmpty())
            break;
        return items.first();
    }
    throw error{tr("Ham Radio Deluxe: rig doesn't support mode")};
}

Transceiver::MODE HRDTransceiver::lookup_mode(int item, ModeItemTable const& table) const
{
    // An unreadable dropdown (-1) gives UNK; a readable item listed in no row is an error.
    if (item < 0)
        return UNK;
    for (auto const& [mode, items] : table)
        if (items.contains(item))
            return mode;
    throw error{tr("Ham Radio Deluxe: sent an unrecognised mode")};
}

Transceiver::MODE HRDTransceiver::get_data_mode(MODE mode, bool silent)
{
    // Without a data dropdown, or without a known "Off" item, the mode is returned unchanged.
    if (dropdown_data_ < 0 || data_off_items_.isEmpty())
        return mode;
    auto const item = get_dropdown(dropdown_data_, silent);
    // Any readable item other than the first "Off" position counts as data on. For example,
    // "Data1" with USB reads as DIG_U, while an unreadable item keeps the mode.
    if (item < 0 || item == data_off_items_.first())
        return mode;
    switch (mode) {
    case USB:
        return DIG_U;
    case LSB:
        return DIG_L;
    case FM:
        return DIG_FM;
    default:
        return mode;
    }
}

void HRDTransceiver::set_data_mode(MODE mode)
{
    // The single Data button is preferred, then the separate on and off buttons, then the data
    // dropdown. A radio with none of them is left as it is.
    bool const data = mode == DIG_U || mode == DIG_L || mode == DIG_FM;
    if (button_data_ >= 0) {
        set_button(button_data_, data);
    } else if (button_data_on_ >= 0 && button_data_off_ >= 0) {
        set_button(data ? button_data_on_ : button_data_off_);
    } else if (dropdown_data_ >= 0 && !data_on_items_.isEmpty() && !data_off_items_.isEmpty()) {
        set_dropdown(dropdown_data_, data ? data_on_items_.first() : data_off_items_.first());
    }
}

bool HRDTransceiver::is_button_checked(int button, bool silent)
{
    if (button < 0)
        return false;
    // A missing button reads as released without asking. The reply must then be exactly "1" or
    // "0".
    auto const reply = send_command("get button-select " + buttons_.value(button), silent);
    if (reply == "1")
        return true;
    if (reply == "0")
        return false;
    qCDebug(transceiverbase_velox) << "HRDTransceiver::is_button_checked: bad response" << reply;
    throw error{tr("Ham Radio Deluxe didn't respond as expected")};
}

void HRDTransceiver::set_button(int button, bool pressed)
{
    if (button < 0) {
        qCDebug(transceiverbase_velox) << "HRDTransceiver::set_button: invalid button";
        throw error{tr("Ham Radio Deluxe: button not available")};
    }
    // E.g. "set button-select RX~A 1"; an empty OK-less reply or any other text makes
    // send_simple_command throw.
    send_simple_command("set button-select " + buttons_.value(button) + (pressed ? " 1" : " 0"));
    // The radio takes a moment to switch receivers.
    if (button == button_rx_a_ || button == button_rx_b_)
        QThread::msleep(waits_.button_pause_ms);
}

int HRDTransceiver::get_dropdown(int dropdown, bool silent)
{
    if (dropdown < 0)
        return -1;
    auto const name = dropdown_names_.value(dropdown);
    // A reply such as "Mode: USB" yields "USB", then that item's position. The result is -1 when
    // there is no colon or the text is not in the list.
    auto const reply = send_command("get dropdown-text {" + name + '}', silent);
    auto const colon = reply.indexOf(':');
    if (colon < 0)
        return -1;
    return static_cast<int>(dropdowns_.value(name).indexOf(reply.mid(colon + 1).trimmed()));
}

void HRDTransceiver::set_dropdown(int dropdown, int item)
{
    // name and text are local copies, so replacing their spaces leaves the stored lists untouched.
    // E.g. "set dropdown Main~Mode DIG 2": the two-string arg fills %1 and %2, and the last fills
    // %3.
    auto name = dropdown_names_.value(dropdown);
    if (item < 0) {
        qCDebug(transceiverbase_velox)
            << "HRDTransceiver::set_dropdown: item" << item << "not found in" << name;
        throw error{tr("Ham Radio Deluxe: item not found in %1 dropdown list").arg(name)};
    }
    auto text = dropdowns_.value(name).value(item);
    send_simple_command(QString{"set dropdown %1 %2 %3"}
                            .arg(name.replace(' ', '~'), text.replace(' ', '~'))
                            .arg(item));
}

Transceiver::Frequency HRDTransceiver::get_frequency(bool silent)
{
    // A reply that does not parse as a number gives 0.
    return send_command("get frequency", silent).trimmed().toULongLong();
}
