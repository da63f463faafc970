// The built program asked by a JSON API client for something that brings up a
// box for the operator (a message that looks like a stuck key): the client is
// told why at once, and another client goes on being answered while the box
// is up, with nobody at the station to close it.

#include "tests/app/station/StationBench.h"

#include <gtest/gtest.h>

using namespace station;

TEST(Station, AnswersEveryClientWhileABoxARequestBroughtUpWaitsForTheOperator)
{
    StationBench bench;
    ASSERT_TRUE(bench.ready());
    bench.allowApiClients(2);
    Program station{bench.home, "boxes.log"};
    Api asking{bench.apiPort};
    asking.connect();
    ASSERT_EQ(dialOnceOnline(asking, bench.rigctld), 7078000u);
    Api other{bench.apiPort};
    other.connect();

    // An answer takes the program one turn of its event loop; a period of the
    // submode is far beyond any stall of a loaded machine, and far within the
    // wait the stuck key's box used to impose (until someone closed it).
    qint64 const askedAt = nowMs();
    asking.tell("TX.SEND_MESSAGE", "EEEEEEEEEE");
    ASSERT_TRUE(waitUntilUtc(askedAt + periodMs(), [&] {
        return !asking.events("API.ERROR").empty();
    })) << "the client that asked was not answered";
    EXPECT_EQ(asking.events("API.ERROR").front()["value"].toString(),
              "Message Not Sent: It appears you may have a stuck key (more than 5 repeated "
              "characters). Please check your keyboard and try again.");

    // The box stays up; the other client asks once a second.
    int const asked = 5;
    int answered = 0;
    for (int i = 0; i < asked; ++i) {
        qint64 const at = nowMs();
        other.tell("STATION.GET_CALLSIGN", QString{});
        if (waitUntilUtc(at + periodMs(), [&] {
                return other.events("STATION.CALLSIGN").size() == std::size_t(answered + 1);
            }))
            ++answered;
        waitUntil([&] { return nowMs() >= at + 1000; });
    }
    report("answers to another client while the box is up",
           QString{"%1 of %2"}.arg(answered).arg(asked));
    EXPECT_EQ(answered, asked);
    EXPECT_EQ(other.events("STATION.CALLSIGN").back()["value"].toString(), me);
    bench.ptt.read();
    EXPECT_TRUE(bench.ptt.changes().empty()) << "the refused message keyed the rig";
}
