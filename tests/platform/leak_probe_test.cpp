// A leak made on purpose inside a slot: the sanitized build must report it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

TEST(LeakProbe, ALeakInsideATimerSlotIsReported) {
    static int* kept = nullptr;
    QTimer::singleShot(0, [] { kept = new int[16]; });
    QCoreApplication::processEvents();
    ASSERT_NE(kept, nullptr);
    kept = nullptr;  // lost: nothing points at the block any more
}
