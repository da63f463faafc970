# The main window: building and showing it, the part of the program's start-up that
# is the program's own (process start and Qt's initialisation come on top).
find_package(Qt6 REQUIRED COMPONENTS Test)
skyloom_add_bench(bench_app ${CMAKE_CURRENT_LIST_DIR}/bench_app.cpp LIBS app Qt6::Test)
