// Holds the instance lock of the application name given as its argument until
// its standard input closes, as a running instance of the program does.

#include "app/InstanceLock.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication application{argc, argv};
    if (argc != 2)
        return 2;
    InstanceLock lock{QString::fromLocal8Bit(argv[1])};
    std::cout << "locked" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
