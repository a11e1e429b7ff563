// A start of the single-instance guard in a process of its own, so that a
// test can kill it or stop it: "singleinstancechild <key>" says "FIRST" or
// "LATER" on its output, then every message it receives as "MESSAGE <bytes>",
// and runs until it is ended.
#include "singleapplication.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    SingleApplication guard(true, SingleApplication::User | SingleApplication::ExcludeAppPath, 1000,
                            QByteArray(argv[1]));
    QObject::connect(&guard, &SingleApplication::receivedMessage, &app, [](uint, const QByteArray &message) {
        std::printf("MESSAGE %s\n", message.constData());
        std::fflush(stdout);
    });
    std::printf(guard.anotherInstanceRunning() ? "LATER\n" : "FIRST\n");
    std::fflush(stdout);
    return app.exec();
}
