/*
 * Wraps FFTW single-precision transforms behind three entry points that each fetch a plan from a
 * thread_local cache keyed by kind, placement and length, making the plan on first request and
 * reusing it after. Making and destroying plans and touching wisdom take the process-wide mutex.
 * Running a cached plan on the caller's own buffers through FFTW's new-array execute functions
 * takes no lock. release_all empties the calling thread's cache before fftwf_cleanup, since plans
 * cannot be destroyed after it.
 */
#include "dsp/fft.h"

#include <fftw3.h>

#include <cstdint>
#include <stdexcept>
#include <unordered_map>

namespace veloxcore {

std::mutex& fftw_mutex()
{
    static std::mutex mutex;
    return mutex;
}

namespace fft {
namespace {

enum class Kind : std::uint8_t { RealForward, Forward, Backward };

// Plans are made for unaligned arrays and for one placement (in-place or not),
// so that the new-array execute functions may run them on any caller buffer of
// that placement.
struct PlanKey
{
    Kind kind;
    bool in_place;
    int n;
    bool operator==(const PlanKey&) const = default;
};

struct PlanKeyHash
{
    std::size_t operator()(const PlanKey& k) const
    {
        // Packs n above bit 8, the kind in bits 1 and 2 and the placement in bit 0: n = 1200,
        // Forward (1), in place gives 1200 << 8 | 2 | 1 = 307203.
        return std::hash<std::int64_t>{}((std::int64_t(k.n) << 8) | (int(k.kind) << 1) |
                                         int(k.in_place));
    }
};

class PlanCache
{
public:
    // Runs when the owning thread ends, so each thread destroys the plans it made, under the lock.
    ~PlanCache() { clear(); }

    void clear()
    {
        std::lock_guard lock(fftw_mutex());
        for (auto& [key, plan] : plans_)
            fftwf_destroy_plan(plan);
        plans_.clear();
    }

    fftwf_plan get(const PlanKey& key)
    {
        // No lock is needed for lookup or insertion: the map belongs to the calling thread alone.
        if (auto it = plans_.find(key); it != plans_.end())
            return it->second;
        fftwf_plan plan = make(key);
        if (!plan)
            throw std::runtime_error("FFTW could not plan a transform");
        plans_.emplace(key, plan);
        return plan;
    }

    int size() const { return int(plans_.size()); }

private:
    static fftwf_plan make(const PlanKey& key)
    {
        if (key.n <= 0)
            throw std::invalid_argument("FFT length must be positive");
        // FFTW_UNALIGNED lets the plan run on caller arrays whose alignment differs from the
        // scratch arrays it was planned on.
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        // Planning with FFTW_ESTIMATE does not touch the arrays, but they must
        // exist with the right placement.
        const std::size_t complex_count = key.kind == Kind::RealForward ? key.n / 2 + 1 : key.n;
        float* real = nullptr;
        auto* out =
            static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * complex_count));
        if (key.kind == Kind::RealForward && !key.in_place)
            real = static_cast<float*>(fftwf_malloc(sizeof(float) * key.n));
        auto* in =
            key.in_place
                ? out
                : static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * complex_count));
        fftwf_plan plan = nullptr;
        {
            std::lock_guard lock(fftw_mutex());
            switch (key.kind) {
            case Kind::RealForward:
                plan = fftwf_plan_dft_r2c_1d(key.n, real, out, flags);
                break;
            case Kind::Forward:
                plan = fftwf_plan_dft_1d(key.n, in, out, FFTW_FORWARD, flags);
                break;
            case Kind::Backward:
                plan = fftwf_plan_dft_1d(key.n, in, out, FFTW_BACKWARD, flags);
                break;
            }
        }
        if (in != out)
            fftwf_free(in);
        fftwf_free(out);
        fftwf_free(real);
        return plan;
    }

    std::unordered_map<PlanKey, fftwf_plan, PlanKeyHash> plans_;
};

PlanCache& thread_plans()
{
    thread_local PlanCache cache;
    return cache;
}

fftwf_complex* as_fftw(const cfloat* p)
{
    return reinterpret_cast<fftwf_complex*>(const_cast<cfloat*>(p));
}

void complex_transform(Kind kind, int n, const cfloat* in, cfloat* out)
{
    // Placement comes from in == out, so one length can hold two plans: one in place and one not.
    fftwf_plan plan = thread_plans().get({kind, in == out, n});
    fftwf_execute_dft(plan, as_fftw(in), as_fftw(out));
}

} // namespace

void real_forward(int n, const float* in, cfloat* out)
{
    fftwf_plan plan = thread_plans().get({Kind::RealForward, false, n});
    // FFTW's execute signature takes a non-const input pointer. The cache key always records r2c
    // plans as out of place.
    fftwf_execute_dft_r2c(plan, const_cast<float*>(in), as_fftw(out));
}

void forward(int n, const cfloat* in, cfloat* out)
{
    complex_transform(Kind::Forward, n, in, out);
}

void backward(int n, const cfloat* in, cfloat* out)
{
    complex_transform(Kind::Backward, n, in, out);
}

int cached_plan_count()
{
    // Counts only the calling thread's plans, not those of other threads.
    return thread_plans().size();
}

bool import_wisdom(const char* path)
{
    std::lock_guard lock(fftw_mutex());
    return fftwf_import_wisdom_from_filename(path) != 0;
}

bool export_wisdom(const char* path)
{
    std::lock_guard lock(fftw_mutex());
    return fftwf_export_wisdom_to_filename(path) != 0;
}

void release_all()
{
    // FFTW forbids destroying a plan after fftwf_cleanup, so the calling thread's
    // plans go first, while FFTW still knows them.
    thread_plans().clear();
    std::lock_guard lock(fftw_mutex());
    fftwf_forget_wisdom();
    fftwf_cleanup();
}

} // namespace fft
} // namespace veloxcore
