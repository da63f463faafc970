#include "settings/Configuration.h"

#include "codec/Varicode.h"
#include "rig/EnumKeyStream.h"
#include "settings/ConfigurationImpl.h"
#include "settings/VELOXMessageBox.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

Q_LOGGING_CATEGORY(configuration_velox, "configuration.velox", QtWarningMsg)

Configuration::impl::impl(Configuration* self, QDir const& temp_directory, QSettings* settings,
                          QWidget* parent)
    : QDialog{parent}, self_{self}, settings_{settings}, temp_dir_{temp_directory},
      writeable_data_dir_{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)}
{
    make_data_directories();
    read_settings();
    transceiver_thread_ = new QThread{this};
    transceiver_thread_->start(QThread::InheritPriority);
}

Configuration::impl::~impl()
{
    transceiver_thread_->quit();
    transceiver_thread_->wait();
    write_settings();
}

void Configuration::impl::make_data_directories()
{
    auto const fail = [this](char const* text, QString const& path) {
        VELOXMessageBox::critical_message(
            this, tr(text), tr("path: \"%1\"").arg(QDir{path}.absolutePath()), QString{},
            VELOXMessageBox::Ok, VELOXMessageBox::NoButton);
        throw std::runtime_error{text};
    };

    if (!writeable_data_dir_.mkpath("."))
        fail("Failed to create data directory", writeable_data_dir_.absolutePath());
    default_save_directory_ = writeable_data_dir_;
    if (!default_save_directory_.mkpath("save") || !default_save_directory_.cd("save"))
        fail("Failed to create save directory", writeable_data_dir_.absoluteFilePath("save"));
    if (!default_save_directory_.mkpath("samples"))
        fail("Failed to create samples directory",
             default_save_directory_.absoluteFilePath("samples"));
    if (!default_save_directory_.mkpath("messages"))
        fail("Failed to create messages directory",
             default_save_directory_.absoluteFilePath("messages"));
}

Configuration::Configuration(QDir const& temp_directory, QSettings* settings, QWidget* parent)
    : m_{new impl{this, temp_directory, settings, parent}}
{
}

Configuration::~Configuration()
{
    delete m_.data();
}

int Configuration::exec()
{
    return m_->exec();
}

bool Configuration::is_active() const
{
    return m_->isVisible();
}

QDir Configuration::writeable_data_dir() const
{
    return m_->writeable_data_dir_;
}

QDir Configuration::temp_dir() const
{
    return m_->temp_dir_;
}

bool Configuration::restart_audio_input() const
{
    return m_->restart_audio_input_;
}

bool Configuration::restart_audio_output() const
{
    return m_->restart_audio_output_;
}

bool Configuration::restart_notification_audio_output() const
{
    return m_->restart_notification_audio_output_;
}

QString Configuration::my_callsign() const
{
    return m_->my_callsign_;
}

QString Configuration::my_grid() const
{
    // A dynamic location of fewer than four characters is no usable locator.
    auto const& grid =
        m_->use_dynamic_grid_ && m_->dynamic_grid_.size() > 3 ? m_->dynamic_grid_ : m_->my_grid_;
    return grid.trimmed();
}

QString Configuration::my_info() const
{
    auto const& info =
        m_->use_dynamic_grid_ && !m_->dynamic_info_.isEmpty() ? m_->dynamic_info_ : m_->my_info_;
    return info.trimmed();
}

QString Configuration::my_status() const
{
    auto const& status = m_->use_dynamic_grid_ && !m_->dynamic_status_.isEmpty()
                             ? m_->dynamic_status_
                             : m_->my_status_;
    return status.trimmed();
}

QString Configuration::opCall() const
{
    return m_->opCall_;
}

QString Configuration::eot() const
{
    return m_->eot_;
}

QString Configuration::mfi() const
{
    return m_->mfi_;
}

QString Configuration::hb_message() const
{
    return m_->hb_message_.trimmed();
}

QString Configuration::cq_message() const
{
    return m_->cq_message_.trimmed().replace("CQCQCQ", "CQ CQ CQ");
}

QString Configuration::reply_message() const
{
    return m_->reply_message_.trimmed();
}

int Configuration::callsign_aging() const
{
    return m_->callsign_aging_;
}

int Configuration::activity_aging() const
{
    return m_->activity_aging_;
}

double Configuration::txDelay() const
{
    return m_->txDelay_;
}

int Configuration::heartbeat() const
{
    return m_->heartbeat_;
}

int Configuration::watchdog() const
{
    return m_->watchdog_;
}

bool Configuration::TX_messages() const
{
    return m_->TX_messages_;
}

namespace {

QSet<QString> as_set(QStringList const& list)
{
    return {list.cbegin(), list.cend()};
}

} // namespace

QSet<QString> Configuration::my_groups() const
{
    return as_set(m_->my_groups_);
}

QSet<QString> Configuration::auto_whitelist() const
{
    return as_set(m_->auto_whitelist_);
}

QSet<QString> Configuration::auto_blacklist() const
{
    return as_set(m_->auto_blacklist_);
}

QSet<QString> Configuration::hb_blacklist() const
{
    return as_set(m_->hb_blacklist_);
}

QSet<QString> Configuration::spot_blacklist() const
{
    return as_set(m_->spot_blacklist_);
}

QSet<QString> Configuration::rx_callsign_blocklist() const
{
    return as_set(m_->rx_callsign_blocklist_);
}

QSet<QString> Configuration::primary_highlight_words() const
{
    return as_set(m_->primary_highlight_words_);
}

QSet<QString> Configuration::secondary_highlight_words() const
{
    return as_set(m_->secondary_highlight_words_);
}

QFont Configuration::text_font() const
{
    return m_->font_;
}

QFont Configuration::tx_text_font() const
{
    return m_->tx_text_font_;
}

QFont Configuration::rx_text_font() const
{
    return m_->rx_text_font_;
}

QFont Configuration::compose_text_font() const
{
    return m_->compose_text_font_;
}

QFont Configuration::table_font() const
{
    return m_->table_font_;
}

QColor Configuration::color_CQ() const
{
    return m_->color_CQ_;
}

QColor Configuration::color_primary_highlight() const
{
    return m_->color_primary_highlight_;
}

QColor Configuration::color_secondary_highlight() const
{
    return m_->color_secondary_highlight_;
}

QColor Configuration::color_MyCall() const
{
    return m_->color_MyCall_;
}

QColor Configuration::color_rx_background() const
{
    return m_->color_rx_background_;
}

QColor Configuration::color_rx_foreground() const
{
    return m_->color_rx_foreground_;
}

QColor Configuration::color_tx_foreground() const
{
    return m_->color_tx_foreground_;
}

QColor Configuration::color_compose_background() const
{
    return m_->color_compose_background_;
}

QColor Configuration::color_compose_foreground() const
{
    return m_->color_compose_foreground_;
}

QColor Configuration::color_table_background() const
{
    return m_->color_table_background_;
}

QColor Configuration::color_table_highlight() const
{
    return m_->color_table_highlight_;
}

QColor Configuration::color_table_foreground() const
{
    return m_->color_table_foreground_;
}

QColor Configuration::color_DXCC() const
{
    return m_->color_DXCC_;
}

QColor Configuration::color_NewCall() const
{
    return m_->color_NewCall_;
}

bool Configuration::pills_enabled() const
{
    return m_->pills_enabled_;
}

QColor Configuration::color_pill_recipient_bg() const
{
    return m_->color_pill_recipient_bg_;
}

QColor Configuration::color_pill_recipient_fg() const
{
    return m_->color_pill_recipient_fg_;
}

QColor Configuration::color_pill_command_bg() const
{
    return m_->color_pill_command_bg_;
}

QColor Configuration::color_pill_command_fg() const
{
    return m_->color_pill_command_fg_;
}

QColor Configuration::color_pill_group_bg() const
{
    return m_->color_pill_group_bg_;
}

QColor Configuration::color_pill_group_fg() const
{
    return m_->color_pill_group_fg_;
}

QColor Configuration::color_pill_sender_bg() const
{
    return m_->color_pill_sender_bg_;
}

QColor Configuration::color_pill_sender_fg() const
{
    return m_->color_pill_sender_fg_;
}

bool Configuration::write_logs() const
{
    return m_->write_logs_;
}

bool Configuration::reset_activity() const
{
    return m_->reset_activity_;
}

bool Configuration::check_for_updates() const
{
    return m_->check_for_updates_;
}

bool Configuration::tx_qsy_allowed() const
{
    return m_->tx_qsy_allowed_;
}

bool Configuration::transmit_directed() const
{
    return m_->transmit_directed_;
}

bool Configuration::autoreply_on_at_startup() const
{
    // Automatic replies need a station to answer as.
    if (my_callsign().isEmpty() || my_grid().isEmpty())
        return false;
    return m_->autoreply_on_at_startup_;
}

bool Configuration::autoreply_confirmation() const
{
    return m_->autoreply_confirmation_;
}

bool Configuration::heartbeat_anywhere() const
{
    return m_->heartbeat_anywhere_;
}

bool Configuration::heartbeat_qso_pause() const
{
    return m_->heartbeat_qso_pause_;
}

bool Configuration::heartbeat_ack_snr() const
{
    return true;
}

bool Configuration::hb_rate_limit() const
{
    return m_->hb_rate_limit_;
}

bool Configuration::relay_off() const
{
    return m_->relay_disabled_;
}

bool Configuration::monitor_off_at_startup() const
{
    return m_->monitor_off_at_startup_;
}

bool Configuration::monitor_last_used() const
{
    return m_->rig_is_dummy_ || m_->monitor_last_used_;
}

bool Configuration::deep_decoding() const
{
    return m_->deep_decoding_;
}

bool Configuration::transmit_off_at_startup() const
{
    return m_->transmit_off_at_startup_;
}

bool Configuration::insert_blank() const
{
    return m_->insert_blank_;
}

bool Configuration::ppfx() const
{
    return m_->ppfx_;
}

bool Configuration::DXCC() const
{
    return m_->DXCC_;
}

bool Configuration::miles() const
{
    return m_->miles_;
}

bool Configuration::hold_ptt() const
{
    return m_->hold_ptt_;
}

bool Configuration::avoid_forced_identify() const
{
    return m_->avoid_forced_identify_;
}

bool Configuration::avoid_allcall() const
{
    return m_->avoid_allcall_;
}

bool Configuration::spellcheck() const
{
    return m_->spellcheck_;
}

bool Configuration::use_dynamic_grid() const
{
    return m_->use_dynamic_grid_;
}

bool Configuration::auto_switch_bands() const
{
    return m_->auto_switch_bands_;
}

bool Configuration::pwrBandTxMemory() const
{
    return m_->pwrBandTxMemory_;
}

bool Configuration::pwrBandTuneMemory() const
{
    return m_->pwrBandTuneMemory_;
}

bool Configuration::notifications_enabled() const
{
    return m_->enable_notifications_;
}

QString Configuration::notification_path(QString const& key) const
{
    if (!m_->enable_notifications_ || !m_->notifications_enabled_.value(key, false))
        return {};
    return m_->notifications_paths_.value(key);
}

bool Configuration::spot_to_reporting_networks() const
{
    return m_->rig_active_ && m_->spot_to_reporting_networks_;
}

bool Configuration::spot_to_aprs() const
{
    return spot_to_reporting_networks() && m_->spot_to_aprs_;
}

bool Configuration::spot_to_aprs_relay() const
{
    return spot_to_aprs() && m_->spot_to_aprs_relay_;
}

QString Configuration::aprs_server_name() const
{
    return m_->aprs_server_name_;
}

Configuration::port_type Configuration::aprs_server_port() const
{
    return m_->aprs_server_port_;
}

QString Configuration::udp_server_name() const
{
    return m_->udp_server_name_;
}

Configuration::port_type Configuration::udp_server_port() const
{
    return m_->udp_server_port_;
}

QString Configuration::tcp_server_name() const
{
    return m_->tcp_server_name_;
}

Configuration::port_type Configuration::tcp_server_port() const
{
    return m_->tcp_server_port_;
}

int Configuration::tcp_max_connections() const
{
    return m_->tcp_max_connections_;
}

bool Configuration::accept_udp_requests() const
{
    return m_->accept_udp_requests_;
}

bool Configuration::accept_tcp_requests() const
{
    return m_->accept_tcp_requests_;
}

bool Configuration::udpEnabled() const
{
    return m_->udpEnabled_;
}

bool Configuration::tcpEnabled() const
{
    return m_->tcpEnabled_;
}

bool Configuration::norvik_protocol_enabled() const
{
    return m_->norvik_protocol_enabled_;
}

QString Configuration::norvik_server_name() const
{
    return m_->norvik_server_name_;
}

Configuration::port_type Configuration::norvik_server_port() const
{
    return m_->norvik_server_port_;
}

int Configuration::norvik_TTL() const
{
    return m_->norvik_TTL_;
}

bool Configuration::norvik_accept_requests() const
{
    return m_->norvik_accept_requests_;
}

QStringList Configuration::norvik_interface_names() const
{
    return m_->norvik_interface_names_;
}

QString Configuration::juniper_server_name() const
{
    return m_->juniper_server_name_;
}

Configuration::port_type Configuration::juniper_server_port() const
{
    return m_->juniper_server_port_;
}

bool Configuration::broadcast_to_juniper() const
{
    return m_->broadcast_to_juniper_;
}

bool Configuration::valid_juniper_info() const
{
    return !m_->juniper_server_name_.trimmed().isEmpty() && m_->juniper_server_port_ != 0;
}

QString Configuration::cobalt_server_name() const
{
    return m_->cobalt_server_name_;
}

Configuration::port_type Configuration::cobalt_server_port() const
{
    return m_->cobalt_server_port_;
}

bool Configuration::broadcast_to_cobalt() const
{
    return m_->broadcast_to_cobalt_;
}

bool Configuration::valid_cobalt_info() const
{
    return !m_->cobalt_server_name_.trimmed().isEmpty() && m_->cobalt_server_port_ != 0;
}

IARURegions::Region Configuration::region() const
{
    return m_->region_;
}

QString Configuration::rig_name() const
{
    return m_->rig_params_.rig_name;
}

QDir Configuration::save_directory() const
{
    return m_->save_directory_;
}

QString Configuration::ptt_command() const
{
    return m_->ptt_command_.trimmed();
}

bool Configuration::split_mode() const
{
    return !m_->rig_is_dummy_ && m_->rig_params_.split_mode != TransceiverFactory::split_mode_none;
}

QAudioDevice const& Configuration::audio_input_device() const
{
    return m_->audio_input_device_;
}

AudioDevice::Channel Configuration::audio_input_channel() const
{
    return m_->audio_input_channel_;
}

QAudioDevice const& Configuration::audio_output_device() const
{
    return m_->audio_output_device_;
}

AudioDevice::Channel Configuration::audio_output_channel() const
{
    return m_->audio_output_channel_;
}

QAudioDevice const& Configuration::notification_audio_output_device() const
{
    return m_->notification_audio_output_device_;
}

Bands* Configuration::bands()
{
    return &m_->bands_;
}

Bands const* Configuration::bands() const
{
    return &m_->bands_;
}

FrequencyList_v3* Configuration::frequencies()
{
    return &m_->frequencies_;
}

FrequencyList_v3 const* Configuration::frequencies() const
{
    return &m_->frequencies_;
}

StationList* Configuration::stations()
{
    return &m_->stations_;
}

StationList const* Configuration::stations() const
{
    return &m_->stations_;
}

QStringListModel* Configuration::macros()
{
    return &m_->macros_;
}

QStringListModel const* Configuration::macros() const
{
    return &m_->macros_;
}

void Configuration::set_spot_to_reporting_networks(bool on)
{
    if (on == m_->spot_to_reporting_networks_)
        return;
    m_->spot_to_reporting_networks_ = on;
    m_->write_settings();
}

void Configuration::set_autoreply_confirmation(bool on)
{
    if (on == m_->autoreply_confirmation_)
        return;
    m_->autoreply_confirmation_ = on;
    m_->write_settings();
}

void Configuration::set_avoid_allcall(bool avoid)
{
    if (avoid == m_->avoid_allcall_)
        return;
    m_->avoid_allcall_ = avoid;
    m_->write_settings();
}

void Configuration::addGroup(QString const& group)
{
    auto const refuse = [this](QString const& text) {
        VELOXMessageBox::critical_message(m_->window(), text, QString{}, QString{},
                                          VELOXMessageBox::Ok, VELOXMessageBox::NoButton);
    };
    if (!Varicode::isGroupAllowed(group))
        return refuse(tr("%1 is a group that cannot be joined").arg(group));
    if (!Varicode::isCompoundCallsign(group))
        return refuse(tr("%1 is not a valid group").arg(group));

    auto groups = my_groups();
    groups.insert(group.trimmed());
    m_->my_groups_ = QStringList{groups.cbegin(), groups.cend()};
    m_->write_settings();
}

void Configuration::removeGroup(QString const& group)
{
    auto groups = my_groups();
    groups.remove(group.trimmed());
    m_->my_groups_ = QStringList{groups.cbegin(), groups.cend()};
    m_->write_settings();
}

void Configuration::setMyGroups(QStringList const& groups)
{
    m_->my_groups_ = groups;
    m_->write_settings();
}

void Configuration::addToHbBlacklist(QString const& call)
{
    if (m_->hb_blacklist_.contains(call))
        return;
    m_->hb_blacklist_.append(call);
    m_->write_settings();
}

void Configuration::add_to_rx_callsign_blocklist(QString const& call)
{
    if (m_->rx_callsign_blocklist_.contains(call))
        return;
    m_->rx_callsign_blocklist_.append(call);
    m_->write_settings();
}

void Configuration::set_dynamic_location(QString const& grid)
{
    m_->dynamic_grid_ = grid.trimmed();
}

void Configuration::set_dynamic_station_info(QString const& info)
{
    m_->dynamic_info_ = info.trimmed();
}

void Configuration::set_dynamic_station_status(QString const& status)
{
    m_->dynamic_status_ = status.trimmed();
}

void Configuration::invalidate_audio_input_device(QString)
{
    m_->audio_input_device_ = QAudioDevice{};
}

void Configuration::invalidate_audio_output_device(QString)
{
    m_->audio_output_device_ = QAudioDevice{};
}

void Configuration::invalidate_notification_audio_output_device(QString)
{
    m_->notification_audio_output_device_ = QAudioDevice{};
}

QString enum_to_qstring(Configuration::DataMode const& mode)
{
    return enum_key_string(mode);
}

QDataStream& operator<<(QDataStream& stream, Configuration::DataMode const& mode)
{
    return write_enum_key(stream, mode);
}

QDataStream& operator>>(QDataStream& stream, Configuration::DataMode& mode)
{
    return read_enum_key(stream, mode);
}
