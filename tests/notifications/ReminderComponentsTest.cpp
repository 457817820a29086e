// The two reminder components in a scene, following the game's focus, and the program's commands.
#include "engine/GameObject.h"
#include "engine/ui/Widgets.h"
#include "notifications/NotificationsObject.h"
#include "notifications/SimplePushNotification.h"
#include "notifications/TestNotification.h"
#include "sdk/notifications/NotificationPackage.h"
#include "tests/notifications/NotificationTestSupport.h"

namespace notifications_test {
namespace {

namespace fs = std::filesystem;
using Service = sdk::NotificationService;

// Follows the two reminder components through the game's focus changes, and then the same
// reminders through the real program. In the scene tests a component is added and given frames to
// start, after which Engine::SetFocus(false) stands for leaving the game and SetFocus(true) for
// coming back; the schedule is read after each step. Both components count their days from the one
// stored first-launch date. The program tests share only a data directory between runs, so they
// show what is left on disk once a process has ended.
std::vector<std::string> DayIcons(std::initializer_list<int> days) {
    std::vector<std::string> icons;
    for (int d : days) icons.push_back("notif_day_" + std::to_string(d));
    return icons;
}

class Reminders : public NotificationWorld {
  protected:
    // The texts are filled in before the frames run, so the component finds them when it starts.
    // The reference returned is good only while the current scene stays loaded.
    TestNotification& AddTestNotification(std::vector<std::string> texts = {"Race!"}) {
        auto* c =
            tw::SceneManager::ActiveScene()->CreateObject("Reminders")->AddComponent<TestNotification>();
        c->RandomNotifications = std::move(texts);
        Frames();
        return *c;
    }
    // Works like the helper above. A test may call it twice, which puts two push components into
    // the same scene.
    SimplePushNotification& AddSimplePush(std::vector<std::string> messages = {"Hey there"}) {
        auto* c =
            tw::SceneManager::ActiveScene()->CreateObject("Push")->AddComponent<SimplePushNotification>();
        c->messages = std::move(messages);
        Frames();
        return *c;
    }
};

TEST_F(Reminders, LeavingSchedulesTheSeriesFromTheFirstLaunchAndComingBackCancelsIt) {
    AddTestNotification();
    EXPECT_EQ(tw::PlayerPrefs::GetString("FirstLaunchDate"), "2026-12-01T10:00:00+00:00");
    tw::Engine::SetFocus(false);
    const auto pending = Service::Pending();
    EXPECT_EQ(PendingLargeIcons(), DayIcons({3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
    for (size_t i = 0; i < pending.size(); ++i) {
        // Index 0 is day 3 and index 9 is day 30.
        EXPECT_EQ(pending[i].fireTime, firstLaunch + Days(3 * static_cast<int>(i + 1)));
        EXPECT_EQ(pending[i].title, "Tarnwheel \xF0\x9F\x8F\x81");
        EXPECT_EQ(pending[i].text, "Race!");
        EXPECT_EQ(pending[i].smallIcon, "icon_0");
        EXPECT_EQ(pending[i].channel, sdk::NotificationPackage::kChannelId);
    }
    tw::Engine::SetFocus(true);
    EXPECT_TRUE(PendingIds().empty());
    tw::Engine::SetFocus(false);
    // Ten again and not more: coming back emptied the schedule, so leaving a second time builds
    // the series afresh.
    EXPECT_EQ(PendingIds().size(), 10u);
}

TEST_F(Reminders, OnlyTheRemindersStillAheadAreScheduled) {
    struct Case {
        int daysSinceFirstLaunch;
        int totalNotifications;
        std::vector<std::string> icons;
    };
    // On day 10 the reminders for days 3, 6 and 9 are over, which leaves seven of the ten. A total
    // of zero or below schedules nothing.
    const Case cases[] = {
        {10, 10, DayIcons({12, 15, 18, 21, 24, 27, 30})},
        {12, 10, DayIcons({15, 18, 21, 24, 27, 30})},  // the moment itself has passed
        {31, 10, {}},
        {0, 0, {}},
        {0, -3, {}},
        {0, 2, DayIcons({3, 6})},
    };
    // Stored before the component starts, so the days are counted from this date however far the
    // clock is moved below.
    tw::PlayerPrefs::SetString("FirstLaunchDate", FirstLaunchDate::Format(firstLaunch));
    TestNotification& reminders = AddTestNotification();
    for (const Case& c : cases) {
        // Coming back cancels the series left by the previous case, so each case starts from an
        // empty schedule.
        tw::Engine::SetFocus(true);
        sdk::NotificationClock::SetFixed(firstLaunch + Days(c.daysSinceFirstLaunch));
        reminders.totalNotifications = c.totalNotifications;
        tw::Engine::SetFocus(false);
        EXPECT_EQ(PendingLargeIcons(), c.icons) << "day " << c.daysSinceFirstLaunch;
    }
}

TEST_F(Reminders, WithNoTextsTheFallbackIsSentAndTheOpeningDataIsShown) {
    Service::RegisterChannel({"c", "c", "", Service::Importance::Default});
    Service::Schedule({5, "c", "T", "x", firstLaunch, "", "", "from-reminder-5"});
    // The notification is delivered and opened before the component exists, because the label is
    // expected to show the data right after the component's first frames.
    Service::DeliverDue(firstLaunch);
    Service::OpenedFrom(5);
    auto* label = tw::SceneManager::ActiveScene()->CreateObject("Open")->AddComponent<tw::Text>();
    auto* c = tw::SceneManager::ActiveScene()->CreateObject("Reminders")->AddComponent<TestNotification>();
    c->OpenText = label->HandleAs<tw::Text>();
    Frames();
    EXPECT_EQ(label->text, "from-reminder-5");
    tw::Engine::SetFocus(false);
    ASSERT_EQ(PendingIds().size(), 10u);
    EXPECT_EQ(Service::Pending()[0].text, "Come back and race! \xF0\x9F\x8F\x8E\xEF\xB8\x8F");
}

TEST_F(Reminders, PushRemindersKeepTheirIdsAndTheShortOnesOnlyWhileAway) {
    AddSimplePush();
    AddSimplePush();  // a second start within a minute replaces, never adds
    ASSERT_EQ(Service::Channels().size(), 1u);
    EXPECT_EQ(Service::Channels()[0].name, "Game Notifications");
    EXPECT_EQ(Service::Channels()[0].description, "Game reminders");
    EXPECT_EQ(PendingIds(), (std::vector<int>{103, 107}));  // in the foreground: no short ones

    tw::Engine::SetFocus(false);
    const auto pending = Service::Pending();
    // The order is by time: the two short ones are minutes away, the others three and seven days.
    EXPECT_EQ(PendingIds(), (std::vector<int>{201, 202, 103, 107}));
    EXPECT_EQ(pending[0].fireTime, firstLaunch + std::chrono::minutes(2));
    EXPECT_EQ(pending[1].fireTime, firstLaunch + std::chrono::minutes(4));
    EXPECT_EQ(pending[2].fireTime, firstLaunch + Days(3));
    EXPECT_EQ(pending[3].fireTime, firstLaunch + Days(7));
    for (const auto& n : pending) {
        EXPECT_EQ(n.title, "Hey!");
        EXPECT_EQ(n.text, "Hey there");
        EXPECT_EQ(n.channel, "default_channel");
    }
    // Coming back removes the two short reminders and leaves the long ones, unlike the other
    // component, which clears everything.
    tw::Engine::SetFocus(true);
    EXPECT_EQ(PendingIds(), (std::vector<int>{103, 107}));
}

TEST_F(Reminders, PushRemindersWhoseDayHasPassedOrWithoutTextsAreNotSent) {
    tw::PlayerPrefs::SetString("FirstLaunchDate", FirstLaunchDate::Format(firstLaunch));
    // On day 5 the three-day reminder lies two days back, so only the seven-day one is left to
    // schedule.
    sdk::NotificationClock::SetFixed(firstLaunch + Days(5));
    AddSimplePush();
    EXPECT_EQ(PendingIds(), std::vector<int>{107});
    Service::CancelAll();

    // Loading the empty scene also removes the first component, which would otherwise schedule its
    // short reminders when focus is lost.
    tw::SceneManager::LoadSceneNow("Empty");  // a scene whose component has no texts
    tw::LogCapture log;
    AddSimplePush({});
    tw::Engine::SetFocus(false);
    EXPECT_TRUE(PendingIds().empty());
    EXPECT_TRUE(log.Contains("no messages"));
}

TEST_F(Reminders, BothComponentsCountFromTheSameFirstLaunch) {
    AddSimplePush();  // the first to run writes the date
    ASSERT_EQ(Service::Pending().back().id, 107);
    EXPECT_EQ(Service::Pending().back().fireTime, firstLaunch + Days(7));
    // The component added next starts a day later. Its first reminder must still fall on day 3 of
    // the stored date, not on day 4.
    sdk::NotificationClock::SetFixed(firstLaunch + Days(1));
    AddTestNotification();  // coming to the foreground clears everything pending, theirs included
    EXPECT_TRUE(PendingIds().empty());
    tw::Engine::SetFocus(false);
    const auto pending = Service::Pending();
    // Searched for by its icon, because the push component's reminders can be in the same list.
    auto reminder = std::find_if(pending.begin(), pending.end(),
                                 [](const auto& n) { return n.largeIcon == "notif_day_3"; });
    ASSERT_NE(reminder, pending.end());
    EXPECT_EQ(reminder->fireTime, firstLaunch + Days(3));
}

TEST_F(Reminders, AnUnreadableFirstLaunchSchedulesNothingAndTheGameGoesOn) {
    tw::PlayerPrefs::SetString("FirstLaunchDate", "Tuesday-ish");
    tw::LogCapture log;
    AddTestNotification();
    AddSimplePush();
    // Several focus changes and thirty more frames give both components repeated chances to read
    // the bad date, and still there may be only one error line.
    tw::Engine::SetFocus(false);
    tw::Engine::SetFocus(true);
    tw::Engine::SetFocus(false);
    Frames(30);
    EXPECT_EQ(log.Count("FirstLaunchDate \"Tuesday-ish\""), 1);
    // Only the short ones, which count from now, are scheduled.
    EXPECT_EQ(PendingIds(), (std::vector<int>{201, 202}));
}

// The program, as a player, a timer or a login script runs it.
struct ReminderRuns : ::testing::Test {
    void SetUp() override { dir = FreshDir("tw-reminder-run-XXXXXX"); }
    void TearDown() override { fs::remove_all(dir); }
    // Plays one short headless session as if it began at the given time. The time and the
    // directory go into the command line unquoted, so neither may contain spaces.
    ProcessRun Play(const std::string& now, const std::string& environment = "") const {
        return RunGameProgram("--headless --fast --seconds 1 --now " + now + " --data-dir " + dir,
                              environment);
    }
    std::vector<std::string> ReminderLines() const {
        // Standard error is dropped so that a log line naming the channel cannot be counted as a
        // reminder.
        const ProcessRun listed = RunGameProgram("--print-notifications --data-dir " + dir + " 2>/dev/null");
        std::vector<std::string> lines;
        std::istringstream in(listed.out);
        for (std::string l; std::getline(in, l);)
            if (l.find(sdk::NotificationPackage::kChannelId) != std::string::npos) lines.push_back(l);
        return lines;
    }
    std::string dir;
};

TEST_F(ReminderRuns, LeavingTheGameLeavesTheSeriesPendingForTheCommands) {
    ASSERT_EQ(Play("2026-12-01T10:00:00+00:00").status, 0);
    auto lines = ReminderLines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_NE(lines.front().find("2026-12-04T10:00:00+00:00 game_reminders notif_day_3"), std::string::npos);
    EXPECT_NE(lines.back().find("2026-12-31T10:00:00+00:00 game_reminders notif_day_30"), std::string::npos);

    // The same directory is used, so the first launch is still 1 December. This is day 10, and
    // days 12 to 30 make seven reminders.
    ASSERT_EQ(Play("2026-12-11T10:00:00+00:00").status, 0);
    lines = ReminderLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_NE(lines.front().find("notif_day_12"), std::string::npos);

    // A timer delivers what is due; it is then no longer pending.
    const ProcessRun delivered =
        RunGameProgram("--deliver-notifications --now 2026-12-13T11:00:00+00:00 --data-dir " + dir);
    EXPECT_NE(delivered.out.find("notification(s) shown"), std::string::npos) << delivered.out;
    // Day 12 fell on 13 December at 10:00, an hour before the given time, so one of the seven is
    // gone.
    EXPECT_EQ(ReminderLines().size(), 6u);

    // This is day 31, a day after the last reminder of the series.
    ASSERT_EQ(Play("2027-01-01T10:00:00+00:00").status, 0);
    EXPECT_TRUE(ReminderLines().empty());
}

TEST_F(ReminderRuns, AGarbageFirstLaunchDateIsOneErrorLineAndANormalGame) {
    tw::PlayerPrefs::Open(dir);
    tw::PlayerPrefs::SetString("FirstLaunchDate", "32/13/20xx 99:99");
    // Closed before the program starts, so that it reads the finished preferences from the same
    // directory.
    tw::PlayerPrefs::Close();
    const ProcessRun run = Play("2026-12-01T10:00:00+00:00");
    EXPECT_EQ(run.status, 0) << run.out;
    int errors = 0;
    std::istringstream in(run.out);
    for (std::string l; std::getline(in, l);) errors += l.find("FirstLaunchDate") != std::string::npos;
    EXPECT_EQ(errors, 1) << run.out;
    EXPECT_TRUE(ReminderLines().empty());
    const ProcessRun prefs = RunGameProgram("--print-prefs --data-dir " + dir);
    // The unreadable text must still be stored as it was, since a run never replaces it with a new
    // date.
    EXPECT_NE(prefs.out.find("FirstLaunchDate string 32/13/20xx 99:99"), std::string::npos);
}

TEST_F(ReminderRuns, ABadNowIsRefused) {
    const ProcessRun run = RunGameProgram("--print-notifications --now yesterday --data-dir " + dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("--now"), std::string::npos);
}

}  // namespace
}  // namespace notifications_test
