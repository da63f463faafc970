/*
 * Runs decode jobs on a worker thread and keeps a callsign history for them. Decoder::decode
 * copies the block into the Worker under a mutex and releases the semaphore. Worker::run wakes
 * once per release and builds a DecodeState from the copy, the deep-decode flag and the history's
 * codes, then calls the decode function. Each decoded sender is recorded into the history before
 * the event is re-emitted through Decoder.
 */
#include "modem/VeloxDecoder.h"

#include "core/callsign_codes.h"
#include "core/callsign_tests.h"
#include "core/frame_layouts.h"
#include "core/varicode_packing.h"
#include "decoder/legacy_decode.h"

#include <QLoggingCategory>

#include <QString>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(veloxdecoder_velox, "veloxdecoder.velox", QtWarningMsg)

namespace VELOX {
namespace {

namespace varicode = veloxcore::protocol::varicode;

constexpr int maxCallsignCode = 262'177'559;
constexpr std::size_t heardForDecoder = 16;
constexpr auto heardLifetime = std::chrono::seconds(600);

std::atomic<bool> deepDecoding{false};

// Code 0 lies outside this range and means no callsign throughout.
bool validCode(long long code)
{
    return code >= 1 && code <= maxCallsignCode;
}

int codeOf(const std::string& callsign)
{
    if (callsign.empty() || varicode::is_compound_callsign(callsign))
        return 0;
    const long long code = varicode::pack_callsign(callsign, nullptr);
    return validCode(code) ? int(code) : 0;
}

} // namespace

DecodeHistory& DecodeHistory::instance()
{
    static DecodeHistory history;
    return history;
}

void DecodeHistory::setMyCall(const std::string& callsign)
{
    const int code = codeOf(callsign);
    std::lock_guard lock(mutex_);
    ownCode_ = code;
}

void DecodeHistory::prepare(veloxcore::DecodeState& state, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    // Newest entries sit at the front, so expired ones are removed from the back.
    while (!heard_.empty() && heard_.back().time < now - heardLifetime)
        heard_.pop_back();
    state.own_callsign = ownCode_;
    state.heard_callsigns.clear();
    for (const Entry& entry : heard_) {
        if (state.heard_callsigns.size() == heardForDecoder)
            break;
        state.heard_callsigns.push_back(entry.code);
    }
}

void DecodeHistory::record(const std::string& frame, int type, Clock::time_point now)
{
    if ((type & 4) != 0 || frame.size() < 12)
        return;
    std::uint8_t low = 0;
    const std::uint64_t value = varicode::unpack72bits(frame, &low);
    // The top three bits select the layout. Head 3 carries the code in bits 33 to 60. Heads 0 to 2
    // are compound frames whose first part is packed again. Any other head leaves code 0, so
    // nothing is recorded.
    const int head = int(value >> 61);
    long long code = 0;
    if (head == 3) {
        code = (value >> 33) & ((1u << 28) - 1);
    } else if (head <= 2) {
        std::uint8_t frameType = 0, extra = 0;
        std::uint16_t number = 0;
        const auto parts = varicode::unpack_compound_frame(frame, &frameType, &number, &extra);
        if (!parts.empty())
            code = codeOf(parts.front());
    }
    if (!validCode(code))
        return;

    std::lock_guard lock(mutex_);
    // Removing the earlier entry keeps each code once, so a callsign heard again moves to the
    // front with the new time.
    heard_.erase(std::remove_if(heard_.begin(), heard_.end(),
                                [code](const Entry& e) { return e.code == code; }),
                 heard_.end());
    heard_.push_front({int(code), now});
}

class Worker::Impl
{
public:
    explicit Impl(Worker& worker) : worker_(worker) {}

    void operator()()
    {
        veloxcore::DecodeState state;
        {
            // The lock covers only the copy, so decode() can write the next block while this job
            // runs.
            QMutexLocker lock(&worker_.copyMutex_);
            const DecodeData& block = *worker_.copy_;
            static_cast<veloxcore::DecodeParameters&>(state) = block.params;
            state.samples.assign(std::begin(block.samples), std::end(block.samples));
        }
        // The flag is read once per job, so a change takes effect with the next job.
        state.deep_decode = deepDecoding.load();
        DecodeHistory::instance().prepare(state, DecodeHistory::Clock::now());
        // The core has sent DecodeFinished before anything it throws; an exception
        // must not end the decoder thread, which would take the program with it.
        try {
            worker_.decode_(state, [this](const veloxcore::DecodeEvent& event) { forward(event); });
        } catch (const std::exception& e) {
            qCWarning(veloxdecoder_velox) << "decode job failed:" << e.what();
        }
    }

private:
    void forward(const veloxcore::DecodeEvent& event)
    {
        if (std::holds_alternative<Event::Spectrum>(event))
            return;
        // Recorded on the decoder thread before re-emission, so the next job's prepare already
        // includes this sender.
        if (const auto* decoded = std::get_if<Event::Decoded>(&event))
            DecodeHistory::instance().record(decoded->data, decoded->type,
                                             DecodeHistory::Clock::now());
        emit worker_.decodeEvent(event);
    }

    Worker& worker_;
};

Worker::Worker(QSemaphore* semaphore, DecodeFunction decode)
    : semaphore_(semaphore), copy_(std::make_unique<DecodeData>()), decode_(std::move(decode))
{
}

Worker::~Worker() = default;

void Worker::copyBlock(const DecodeData& block)
{
    QMutexLocker lock(&copyMutex_);
    *copy_ = block;
}

void Worker::run()
{
    Impl job(*this);
    for (;;) {
        semaphore_->acquire();
        // quit_ is checked after each wake-up, so quit() sets it before releasing the semaphore;
        // otherwise the loop would run one more job.
        if (quit_)
            return;
        job();
    }
}

Decoder::Decoder(QObject* parent)
    : Decoder(parent, [](const veloxcore::DecodeState& state,
                         const veloxcore::DecodeEventHandler& handler) {
          veloxcore::legacy_decode(state, handler);
      })
{
}

Decoder::Decoder(QObject* parent, DecodeFunction decode)
    : QObject(parent), worker_(new Worker(&semaphore_, std::move(decode)))
{
    // Registration lets the Variant travel through the queued connection from the worker's thread.
    qRegisterMetaType<VELOX::Event::Variant>("VELOX::Event::Variant");
    // The worker has no parent so it can be moved to the thread, and the finished connection
    // deletes it.
    worker_->moveToThread(&thread_);
    connect(&thread_, &QThread::started, worker_, &Worker::run);
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    connect(worker_, &Worker::decodeEvent, this, &Decoder::decodeEvent);
}

Decoder::~Decoder()
{
    if (thread_.isRunning())
        quit();
    else if (!thread_.isFinished())
        delete worker_; // never started: nothing else will delete it
}

void Decoder::start(QThread::Priority priority)
{
    thread_.start(priority);
}

void Decoder::quit()
{
    // The order matters: the flag is set first, then one release wakes run() so it returns, and
    // only then is the thread asked to quit and waited for, which includes a running job.
    worker_->requestQuit();
    semaphore_.release();
    thread_.quit();
    thread_.wait();
}

void Decoder::decode()
{
    worker_->copyBlock(dec_data);
    semaphore_.release();
}

void Decoder::setDeepDecoding(bool enabled)
{
    deepDecoding.store(enabled);
}

void Decoder::setMyCall(const QString& callsign)
{
    // A callsign that cannot be packed leaves the own code at 0.
    DecodeHistory::instance().setMyCall(callsign.trimmed().toUpper().toStdString());
}

} // namespace VELOX
