// The alarm-sound player, the version caption and the history view's markers.
#include "app/ProgramVersion.h"
#include "views/curve/MarkerDrawer.h"
#include "views/shared/AlarmSoundPlayer.h"

#include "ShellQtApp.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(AlarmSound, WithoutTheFileNothingStartsAndTheStatusIsMinusOne) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    CAlarmSoundPlayer player(folder);
    int plays = 0;
    // The injected player replaces real playback and only counts calls.
    player.SetPlayer([&](const std::string&, const std::atomic<bool>&) { ++plays; });
    player.Start();
    // Without warning.wav in the folder, Start launches no worker and sets the status to -1; Stop
    // is then harmless.
    EXPECT_EQ(player.GetStatus(), -1);
    EXPECT_FALSE(player.IsRunning());
    player.Stop();
    EXPECT_EQ(plays, 0);
}

TEST(AlarmSound, PlaysTheProgramFoldersSoundOnItsWorkerAndStopsOnRequest) {
    const ScratchFolder scratch;
    const std::string folder = scratch.Path();
    std::ofstream(folder + "/warning.wav") << "RIFF";
    CAlarmSoundPlayer player(folder);
    std::atomic<int> plays{0};
    std::string played;
    // The fake sound spins until the stop flag is set, so Stop must set it and wait for the
    // worker, or this test would hang.
    player.SetPlayer([&](const std::string& path, const std::atomic<bool>& stop) {
        played = path;
        ++plays;
        while (!stop.load())
            std::this_thread::yield(); // a sound that lasts until stopped
    });
    player.Start();
    EXPECT_TRUE(player.IsRunning());
    player.Start(); // already playing: no second worker
    player.Stop();
    EXPECT_FALSE(player.IsRunning());
    EXPECT_EQ(plays.load(), 1);
    EXPECT_EQ(played, folder + "/warning.wav");
    EXPECT_EQ(player.GetStatus(), 0);
}

TEST(VersionCaption, ShowsThreeNumbersAndThePackedDate) {
    // The date packs a two-digit year from bit 10 up, the month in bits 6 to 9 and the day in bits
    // 0 to 5. The caption shows year 9, month 11 and day 23 as "91123". A null version gives an
    // empty caption.
    FileVersionInfo version{7, 4, 12, static_cast<std::uint16_t>((9 << 10) | (11 << 6) | 23)};
    EXPECT_EQ(GetVersionCaption(&version), "QV静态测试系统 V7.4.12(91123)");
    EXPECT_EQ(GetVersionCaption(nullptr), "");
}

TEST(VersionCaption, ComesFromTheBuildsVersionAndDate) {
    const FileVersionInfo version = ProgramFileVersion();
    const std::string caption = GetVersionCaption(&version);
    // QV_EXPECTED_VERSION comes from the build. rfind from position 0 returning 0 is a prefix
    // check.
    EXPECT_EQ(caption.rfind("QV静态测试系统 V" QV_EXPECTED_VERSION "(", 0), 0u) << caption;
    const int month = (version.nDate >> 6) & 0x0F;
    const int day = version.nDate & 0x3F;
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= 31) << caption;
    // Only the last two digits of the year are packed, so 2026 becomes 26.
    EXPECT_EQ(PackVersionDate(2026, 12, 11), (26 << 10) | (12 << 6) | 11);
}

TEST(MarkerDrawer, DrawsTheCursorLineAndArrowsScaled) {
    EnsureShellQtApp();
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    CMarkerDrawer drawer;
    drawer.SetPlotRect(QRect(0, 5, 100, 50));
    drawer.SetPoint(0, QPoint(40, 30));
    // A horizontal scale of 2 doubles the arrow length. The arrow reaches 10 * 2 = 20 pixels left
    // of x = 40, so pixel 21 is drawn and pixel 15 is not.
    drawer.SetScale(2.0, 1.0);
    {
        QPainter painter(&image);
        // The painter is scoped so that it finishes before the pixels are read.
        drawer.DrawCursorMarkers(painter, QPen(Qt::black), 1);
    }
    EXPECT_EQ(image.pixel(40, 10), qRgb(0, 0, 0)) << "the vertical line";
    EXPECT_EQ(image.pixel(21, 30), qRgb(0, 0, 0)) << "the arrow reaches x - 10 * sx";
    EXPECT_EQ(image.pixel(59, 30), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(15, 30), qRgb(255, 255, 255));
}

} // namespace
