// The stored first-launch date: its invariant form, older language forms, and bad text.
#include "tests/notifications/NotificationTestSupport.h"

namespace notifications_test {
namespace {

// Checks how the first-launch date is read from text, written back, and kept in the preferences.
// The table test calls Parse with a text and a locale and compares the moment through Format. The
// other two go through WriteIfAbsentAndRead, which stores the date when there is none, returns the
// stored one otherwise, and takes its language from LANG.
TEST(FirstLaunchDateText, ReadsTheInvariantFormAndTheOlderLanguageForms) {
    // Most of the older forms carry no offset, so the zone is fixed for the expected moments to
    // hold on any machine; tzset makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        const char* text;
        const char* locale;
        const char* moment;  // expected, in UTC; nullptr: not a date
    };
    // An offset is folded into UTC, so 18:21:03+02:00 becomes 16:21:03, and 12:05 AM is five
    // minutes past midnight. Impossible values are rejected and not carried over: 30 February,
    // hour 25 and an offset of 99 hours all give no date.
    const Case cases[] = {
        {"2026-12-24T16:21:03+00:00", "de_DE.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"2026-12-24T18:21:03+02:00", "en_US.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"2026-12-24T16:21:03Z", "C", "2026-12-24T16:21:03+00:00"},
        {"12/24/2026 4:21:03 PM", "en_US.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"12/24/2026 12:05:00 AM", "en_US.UTF-8", "2026-12-24T00:05:00+00:00"},
        {"24/12/2026 16:21:03", "en_GB.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"24.12.2026 16:21:03", "de_DE.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"2026/12/24 16:21:03", "ja_JP.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"12/24/2026 16:21:03", "C", "2026-12-24T16:21:03+00:00"},
        // Day and month both fit: the reading language decides; dots always put the day first.
        {"03/04/2026 10:00:00", "en_US.UTF-8", "2026-03-04T10:00:00+00:00"},
        {"03/04/2026 10:00:00", "fr_FR.UTF-8", "2026-04-03T10:00:00+00:00"},
        {"03.04.2026 10:00:00", "en_US.UTF-8", "2026-04-03T10:00:00+00:00"},
        // Only one order fits: read under another language, still the same day.
        {"24/12/2026 16:21:03", "en_US.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"12/24/2026 4:21:03 PM", "de_DE.UTF-8", "2026-12-24T16:21:03+00:00"},
        {"", "C", nullptr},
        {"garbage", "C", nullptr},
        {"31/31/2026 10:00:00", "en_GB.UTF-8", nullptr},
        {"2026-02-30T10:00:00Z", "C", nullptr},
        {"2026-12-24T25:00:00Z", "C", nullptr},
        {"13/24/2026 4:21:03 PM", "en_US.UTF-8", nullptr},
        {"2026-12-24T16:21:03+99:00", "C", nullptr},
    };
    for (const Case& c : cases) {
        const auto parsed = FirstLaunchDate::Parse(c.text, c.locale);
        if (!c.moment) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text << " in " << c.locale;
        EXPECT_EQ(FirstLaunchDate::Format(*parsed), c.moment) << c.text << " in " << c.locale;
    }
}

TEST_F(NotificationWorld, WrittenUnderOneLanguageReadUnderAnotherIsTheSameMoment) {
    setenv("LANG", "de_DE.UTF-8", 1);
    const auto written = FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch);
    EXPECT_EQ(tw::PlayerPrefs::GetString("FirstLaunchDate"), "2026-12-01T10:00:00+00:00");
    setenv("LANG", "en_US.UTF-8", 1);
    // The moment passed in is five days later, but a date is already stored, so the first one must
    // come back.
    EXPECT_EQ(FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch + Days(5)), written);

    // An older build's form is read in the language it was written in, then kept invariant.
    tw::PlayerPrefs::SetString("FirstLaunchDate", "03/04/2026 10:00:00");
    // Under British English 03/04 is 3 April; the stored text is rewritten in the invariant form
    // as part of this read.
    setenv("LANG", "en_GB.UTF-8", 1);
    const auto old = FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch);
    ASSERT_TRUE(old);
    EXPECT_EQ(tw::PlayerPrefs::GetString("FirstLaunchDate"), "2026-04-03T10:00:00+00:00");
    setenv("LANG", "en_US.UTF-8", 1);
    // Had the old text been left in place, American English would now read it as 4 March.
    EXPECT_EQ(FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch), old);
}

TEST_F(NotificationWorld, UnreadableTextIsOneErrorLineAndIsNeverOverwritten) {
    tw::PlayerPrefs::SetString("FirstLaunchDate", "not a date at all");
    tw::LogCapture log;
    EXPECT_FALSE(FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch));
    // The second failed read must stay silent, which is what keeps the count below at one.
    EXPECT_FALSE(FirstLaunchDate::WriteIfAbsentAndRead(firstLaunch));
    EXPECT_EQ(log.Count("FirstLaunchDate"), 1);
    EXPECT_TRUE(log.ContainsError("not a date at all"));
    EXPECT_EQ(tw::PlayerPrefs::GetString("FirstLaunchDate"), "not a date at all");
}

}  // namespace
}  // namespace notifications_test
