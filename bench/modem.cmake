# The modem's real-time audio work: decimating captured audio, synthesising transmit audio.
skyloom_add_bench(bench_modem ${CMAKE_CURRENT_LIST_DIR}/bench_modem.cpp LIBS modem)
