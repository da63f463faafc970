#pragma once
// FFTs over FFTW single precision for the whole program.
//
// Plans are made once per transform, size and thread and kept for the life of
// the thread, so a decoder that runs the same sizes again plans nothing. FFTW's
// planner and wisdom are not thread-safe: every planning call (and wisdom
// import or export elsewhere in the program) holds fftw_mutex. Executing a plan
// takes no lock. Transforms are unnormalised; callers apply their own scale.

#include <complex>
#include <mutex>

namespace veloxcore {

// Serialises FFTW planning, plan destruction and wisdom across the process.
std::mutex& fftw_mutex();

namespace fft {

using cfloat = std::complex<float>;

// Real-to-complex forward transform of n real values into n / 2 + 1 bins.
// in and out must not overlap.
void real_forward(int n, const float* in, cfloat* out);

// Complex transforms of n points; in and out may be the same array.
// Forward uses the kernel exp(-i...), backward exp(+i...).
void forward(int n, const cfloat* in, cfloat* out);
void backward(int n, const cfloat* in, cfloat* out);

// Number of plans the calling thread holds (for tests that check reuse).
int cached_plan_count();

// Adds the wisdom stored in a file to what the planner knows; false when the
// file is missing or not FFTW wisdom, which only makes planning slower.
bool import_wisdom(const char* path);

// Writes everything the planner has learnt to a file; false when it cannot.
bool export_wisdom(const char* path);

// Ends the program's use of FFTW: destroys the calling thread's plans, forgets
// the wisdom and frees FFTW's own memory. Only for the end of the program, after
// every other thread that made transforms has ended.
void release_all();

} // namespace fft
} // namespace veloxcore
